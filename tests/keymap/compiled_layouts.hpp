#pragma once
// Layouts compiled once per test run from the installed xkb-data.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "keymap/xkb_layout.hpp"

namespace ks::testing {

inline const KeyboardLayout& compiled(const std::string& name) {
  static std::map<std::string, KeyboardLayout> cache;
  auto found = cache.find(name);
  if (found == cache.end()) {
    std::string error;
    auto layout = compile_layout(*LayoutName::parse(name), error);
    if (!layout) ADD_FAILURE() << name << ": " << error;
    found = cache.emplace(name, layout.value_or(KeyboardLayout{})).first;
  }
  return found->second;
}

// "AD03" or "AD03+Shift", "AD03+AltGr", "AD03+Shift+AltGr"; strokes joined by " then ".
inline std::string describe(const KeyPath* path) {
  if (!path) return "none";
  std::string text;
  for (const KeyStroke& stroke : *path) {
    if (!text.empty()) text += " then ";
    text += stroke.key;
    if (stroke.shift()) text += "+Shift";
    if (stroke.altgr()) text += "+AltGr";
  }
  return text;
}

}  // namespace ks::testing
