/*
 * Reads the XKB layout registry into a list of layout and variant names with human descriptions,
 * sorted by description, and looks descriptions up by name. read_registry does the parsing.
 * layout_choices keeps its result in a function-local static, so the registry is parsed on the
 * first call only, and layout_description searches that cached list.
 */
#include "keymap/layout_registry.hpp"

#include <xkbcommon/xkbregistry.h>

#include <algorithm>

namespace ks {
namespace {

std::vector<LayoutChoice> read_registry() {
  std::vector<LayoutChoice> choices;
  rxkb_context* context = rxkb_context_new(RXKB_CONTEXT_NO_FLAGS);
  if (!context) return choices;
  rxkb_context_set_log_level(context, RXKB_LOG_LEVEL_CRITICAL);
  // When the default ruleset cannot be parsed, the list stays empty rather than failing, so every
  // lookup falls back to the bare name.
  if (rxkb_context_parse_default_ruleset(context)) {
    for (rxkb_layout* layout = rxkb_layout_first(context); layout;
         layout = rxkb_layout_next(layout)) {
      const char* variant = rxkb_layout_get_variant(layout);
      const char* description = rxkb_layout_get_description(layout);
      choices.push_back(
          {{rxkb_layout_get_name(layout), variant ? variant : ""}, description ? description : ""});
    }
  }
  rxkb_context_unref(context);
  // stable_sort keeps the registry's own order among entries that share a description.
  std::stable_sort(choices.begin(), choices.end(),
                   [](const auto& a, const auto& b) { return a.description < b.description; });
  return choices;
}

}  // namespace

const std::vector<LayoutChoice>& layout_choices() {
  static const std::vector<LayoutChoice> choices = read_registry();
  return choices;
}

std::string layout_description(const LayoutName& name) {
  for (const LayoutChoice& choice : layout_choices())
    if (choice.name == name && !choice.description.empty()) return choice.description;
  return name.text();
}

}  // namespace ks
