/*
 * Builds KeyboardLayout values from XKB keymaps that are compiled from rule names, compiled from
 * keymap text or passed in by the caller. layout_from_keymap is the common path. read_keys records
 * what each key of the board shape types on four modifier levels. compose_dead_keys pairs each
 * dead symbol with each typing symbol through the shared compose table. read_level_keys collects
 * the keys that shift to levels three and five. us_layout caches a US layout compiled once, or one
 * built from the core key positions when compiling fails.
 */
#include "keymap/xkb_layout.hpp"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <map>
#include <memory>

#include "keymap/layout_registry.hpp"
#include "keymap/xkb_context.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// unique_ptr deleters, so each xkbcommon object is released with its own unref call.
struct KeymapUnref {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateUnref {
  void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
struct ComposeStateUnref {
  void operator()(xkb_compose_state* state) const { xkb_compose_state_unref(state); }
};
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapUnref>;

// The accent a dead key shows on its key cap (dead keys type nothing of their own).
std::string dead_key_label(xkb_keysym_t sym) {
  static const std::map<std::string, std::string> accents = {
      {"dead_grave", "`"},       {"dead_acute", "´"},     {"dead_circumflex", "^"},
      {"dead_tilde", "~"},       {"dead_macron", "¯"},    {"dead_breve", "˘"},
      {"dead_abovedot", "˙"},    {"dead_diaeresis", "¨"}, {"dead_abovering", "˚"},
      {"dead_doubleacute", "˝"}, {"dead_caron", "ˇ"},     {"dead_cedilla", "¸"},
      {"dead_ogonek", "˛"},      {"dead_iota", "ͺ"},      {"dead_belowdot", "̣"},
      {"dead_hook", "̉"},         {"dead_horn", "̛"},       {"dead_stroke", "/"},
      {"dead_abovecomma", "̓"},   {"dead_currency", "¤"},  {"dead_greek", "µ"},
  };
  char name[64];
  // A keysym without a name, or a dead key absent from the table, shows the dotted-circle
  // placeholder.
  if (xkb_keysym_get_name(sym, name, sizeof name) < 0) return "◌";
  const auto found = accents.find(name);
  return found == accents.end() ? "◌" : found->second;
}

// Treats every keysym numbered from dead_grave through dead_greek as dead.
bool is_dead(xkb_keysym_t sym) { return sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_greek; }

std::string typed_text(xkb_keysym_t sym) {
  char buffer[16];
  const int size = xkb_keysym_to_utf8(sym, buffer, sizeof buffer);
  // xkb_keysym_to_utf8 counts the terminating NUL, so 1 means no text and 0 or less means none
  // could be written. For 'a' it returns 2, and the text kept is "a".
  if (size <= 1) return "";
  const std::string text(buffer, static_cast<std::size_t>(size - 1));
  // Control characters (Tab, Return) type no visible character of a sentence.
  return static_cast<unsigned char>(text[0]) < 0x20 || text == "\x7f" ? "" : text;
}

// Pairs the model key with the raw keysym of each level, which compose_dead_keys needs once the
// text has been derived; levels left unread stay 0, which is NoSymbol.
struct ReadKey {
  LayoutKey key;
  std::array<xkb_keysym_t, LEVEL_COUNT> syms{};
};

// The modifier masks that select each level: none, Shift, AltGr (Mod5), both.
std::array<std::optional<xkb_mod_mask_t>, LEVEL_COUNT> level_masks(xkb_keymap* keymap) {
  const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
  const xkb_mod_index_t altgr = xkb_keymap_mod_get_index(keymap, "Mod5");
  std::array<std::optional<xkb_mod_mask_t>, LEVEL_COUNT> masks;
  // Level 0 needs no modifier. A level whose modifier the keymap lacks stays empty and is skipped
  // when reading.
  masks[0] = 0;
  if (shift != XKB_MOD_INVALID) masks[1] = 1u << shift;
  if (altgr != XKB_MOD_INVALID) masks[2] = 1u << altgr;
  // Level 3 exists only when both Shift and Mod5 do; for example, Shift at index 0 and Mod5 at
  // index 7 give masks 0x1, 0x80 and 0x81.
  if (masks[1] && masks[2]) masks[3] = *masks[1] | *masks[2];
  return masks;
}

std::vector<ReadKey> read_keys(xkb_keymap* keymap, unsigned group, BoardShape shape) {
  std::unique_ptr<xkb_state, StateUnref> state(xkb_state_new(keymap));
  std::vector<ReadKey> keys;
  if (!state) return keys;
  const auto masks = level_masks(keymap);
  for (const auto& row : board_rows(shape)) {
    for (const std::string& name : row) {
      ReadKey read;
      read.key.name = name;
      // Every name listed in board_rows(shape) is taken to have a position in the same shape.
      read.key.position = *board_position(shape, name);
      const xkb_keycode_t code = xkb_keymap_key_by_name(keymap, name.c_str());
      // A key the keymap lacks keeps empty levels and NoSymbol keysyms but is still added, so the
      // board keeps its full shape.
      for (int level = 0; level < LEVEL_COUNT && code != XKB_KEYCODE_INVALID; ++level) {
        if (!masks[level]) continue;
        // Only depressed modifiers are set, and the group is locked, so the keysym is exactly this
        // level of the requested group.
        xkb_state_update_mask(state.get(), *masks[level], 0, 0, 0, 0, group);
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(state.get(), code);
        read.syms[level] = sym;
        KeySymbol& symbol = read.key.levels[level];
        symbol.dead = is_dead(sym);
        symbol.text = symbol.dead ? dead_key_label(sym) : typed_text(sym);
      }
      keys.push_back(std::move(read));
    }
  }
  return keys;
}

// Every dead key of the board followed by every typing key, through the Compose table.
std::vector<DeadKeyComposition> compose_dead_keys(const std::vector<ReadKey>& keys) {
  std::vector<DeadKeyComposition> compositions;
  xkb_compose_table* table = shared_compose_table();
  if (!table) return compositions;
  std::unique_ptr<xkb_compose_state, ComposeStateUnref> compose(
      xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS));
  if (!compose) return compositions;
  for (const ReadKey& dead : keys) {
    for (int dead_level = 0; dead_level < LEVEL_COUNT; ++dead_level) {
      if (!dead.key.levels[dead_level].dead) continue;
      for (const ReadKey& base : keys) {
        for (int base_level = 0; base_level < LEVEL_COUNT; ++base_level) {
          const xkb_keysym_t sym = base.syms[base_level];
          // Every dead level is tried against every non-dead keysym of the board, so the work
          // grows with the square of keys times levels.
          if (sym == XKB_KEY_NoSymbol || is_dead(sym)) continue;
          // Reset first so that no earlier, unfinished sequence affects this pair.
          xkb_compose_state_reset(compose.get());
          xkb_compose_state_feed(compose.get(), dead.syms[dead_level]);
          xkb_compose_state_feed(compose.get(), sym);
          // Only a completed sequence gives a result; a pair with no compose entry leaves the
          // state cancelled or not composed and is skipped.
          if (xkb_compose_state_get_status(compose.get()) != XKB_COMPOSE_COMPOSED) continue;
          char buffer[32];
          // The returned size excludes the NUL, so size bytes are the composed text; 0 means the
          // sequence yields a keysym without text.
          const int size = xkb_compose_state_get_utf8(compose.get(), buffer, sizeof buffer);
          if (size <= 0) continue;
          compositions.push_back({{dead.key.name, static_cast<KeyLevel>(dead_level)},
                                  {base.key.name, static_cast<KeyLevel>(base_level)},
                                  std::string(buffer, static_cast<std::size_t>(size))});
        }
      }
    }
  }
  return compositions;
}

// The keys whose first symbol in the group shifts to the third or the fifth level.
void read_level_keys(xkb_keymap* keymap, unsigned group, KeyboardLayout& layout) {
  struct Found {
    xkb_keymap* keymap;
    unsigned group;
    std::vector<std::string> level3, level5;
  } found{keymap, group, {}, {}};
  xkb_keymap_key_for_each(
      keymap,
      [](xkb_keymap* map, xkb_keycode_t code, void* data) {
        auto& found = *static_cast<Found*>(data);
        const xkb_keysym_t* syms = nullptr;
        // Only the first keysym of level 0 in the group is looked at; keys with no symbols there
        // are skipped.
        if (xkb_keymap_key_get_syms_by_level(map, code, found.group, 0, &syms) < 1) return;
        const char* name = xkb_keymap_key_get_name(map, code);
        if (!name) return;
        if (syms[0] == XKB_KEY_ISO_Level3_Shift) found.level3.emplace_back(name);
        if (syms[0] == XKB_KEY_ISO_Level5_Shift) found.level5.emplace_back(name);
      },
      &found);
  layout.set_level_keys(std::move(found.level3), std::move(found.level5));
}

}  // namespace

std::optional<KeyboardLayout> layout_from_keymap(xkb_keymap* keymap, unsigned group,
                                                 const LayoutName& name, std::string& error) {
  // group counts from zero while the message counts from one: group 2 on a keymap with two layouts
  // reports "no layout 3".
  if (!keymap || group >= xkb_keymap_num_layouts(keymap)) {
    error = "the keymap has no layout " + std::to_string(group + 1);
    return std::nullopt;
  }
  const BoardShape shape = usual_board_shape(name);
  std::vector<ReadKey> read = read_keys(keymap, group, shape);
  // Compositions are computed before the keys are moved out of read, because they need the raw
  // keysyms still held beside them.
  const auto compositions = compose_dead_keys(read);
  std::vector<LayoutKey> keys;
  for (auto& entry : read) keys.push_back(std::move(entry.key));
  KeyboardLayout layout(name, layout_description(name), shape, std::move(keys), compositions);
  read_level_keys(keymap, group, layout);
  if (!layout.has_letters()) {
    error = "the layout " + name.text() + " types no letters";
    return std::nullopt;
  }
  return layout;
}

std::optional<KeyboardLayout> compile_layout(const LayoutName& name, std::string& error) {
  xkb_context* context = shared_xkb_context();
  if (!context) {
    error = "xkbcommon could not start";
    return std::nullopt;
  }
  // The name's layout becomes group 0 of the compiled keymap, which is the group read below.
  const xkb_rule_names names{.rules = "evdev",
                             .model = "pc105",
                             .layout = name.layout.c_str(),
                             .variant = name.variant.c_str(),
                             .options = ""};
  KeymapPtr keymap(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) {
    error = "no keymap could be compiled for the layout " + name.text();
    return std::nullopt;
  }
  return layout_from_keymap(keymap.get(), 0, name, error);
}

std::optional<KeyboardLayout> layout_from_keymap_text(const std::string& keymap_text,
                                                      const LayoutName& name, std::string& error) {
  xkb_context* context = shared_xkb_context();
  // A missing context and unreadable keymap text end in the same message.
  KeymapPtr keymap(context ? xkb_keymap_new_from_string(context, keymap_text.c_str(),
                                                        XKB_KEYMAP_FORMAT_TEXT_V1,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr);
  if (!keymap) {
    error = "the keymap could not be read";
    return std::nullopt;
  }
  return layout_from_keymap(keymap.get(), 0, name, error);
}

namespace {

KeyboardLayout make_us_layout() {
  std::string error;
  if (auto compiled = compile_layout({"us", ""}, error)) return std::move(*compiled);
  std::vector<LayoutKey> keys;
  // Without xkb-data, a classic US block is rebuilt from the core key table, one key per
  // character.
  for (const auto& [character, position] : key_positions()) {
    LayoutKey key;
    key.position = position;
    const auto& row = board_rows(BoardShape::ansi)[position.first];
    // On row 0 the column is shifted by one, so column c takes the key name at index c + 1 of that
    // row.
    key.name = row[position.second + (position.first == 0 ? 1 : 0)];
    key.levels[0].text = character;
    // Only letters get a Shift level, their upper-case form; no key is dead or has AltGr levels
    // here.
    key.levels[1].text = is_alpha(character) ? to_upper(character) : "";
    keys.push_back(key);
  }
  LayoutKey space;
  space.name = "SPCE";
  space.position = {4, 0};
  space.levels[0].text = " ";
  keys.push_back(space);
  // No compositions are passed, so this fallback board has no dead-key results.
  return KeyboardLayout({"us", ""}, "English (US)", BoardShape::ansi, std::move(keys));
}

}  // namespace

const KeyboardLayout& us_layout() {
  // Initialised on the first call; whichever layout results, compiled or fallback, is kept for all
  // later calls.
  static const KeyboardLayout layout = make_us_layout();
  return layout;
}

}  // namespace ks
