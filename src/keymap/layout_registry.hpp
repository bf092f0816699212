#pragma once
// The layouts the XKB registry (evdev rules of xkb-data) knows, with their descriptions
// ("French (AZERTY)", "German (Neo 2)"), read once.
#include <string>
#include <vector>

#include "core/keyboard_layout.hpp"

namespace ks {

struct LayoutChoice {
  LayoutName name;
  std::string description;
};

// Every layout and variant, sorted by description; empty when the registry is missing.
const std::vector<LayoutChoice>& layout_choices();

// The registry's description of a layout; the name itself when the registry lacks it.
std::string layout_description(const LayoutName& name);

}  // namespace ks
