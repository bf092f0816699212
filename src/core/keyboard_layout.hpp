#pragma once
// The typist's keyboard layout as the lesson sees it: the keys of the alphanumeric block
// with what each types on its four levels, the way to every character the layout can
// produce (the key, Shift and AltGr, a dead key first where one is needed), and the key
// positions the movement test measures. The board's geometry is the same for every
// layout; only the labels and the ways differ. Filled from a real keymap by keymap/.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyboard.hpp"

namespace ks {

// An XKB layout and variant, written "de(neo)" or "fr".
struct LayoutName {
  std::string layout;
  std::string variant;

  std::string text() const;
  // "de(neo)" -> {"de", "neo"}; nullopt for text that is no layout name.
  static std::optional<LayoutName> parse(std::string_view text);
  bool operator==(const LayoutName&) const = default;
};

// ISO boards have the extra key beside left Shift and the Return key's neighbour on the
// home row; ANSI boards have that neighbour above, at the end of the top letter row.
enum class BoardShape { ansi, iso };

// Levels as the typist reaches them: nothing, Shift, AltGr, Shift and AltGr.
inline constexpr int LEVEL_COUNT = 4;
enum class KeyLevel { base = 0, shift = 1, altgr = 2, shift_altgr = 3 };

struct KeySymbol {
  std::string text;   // UTF-8 typed at this level; for a dead key, the accent it shows
  bool dead = false;  // a dead key types nothing alone, it changes the next key
};

struct LayoutKey {
  std::string name;  // the XKB key name: "AC01", "LSGT", "SPCE"
  KeyPosition position;
  std::array<KeySymbol, LEVEL_COUNT> levels;
};

struct KeyStroke {
  std::string key;  // an XKB key name of the board
  KeyLevel level = KeyLevel::base;

  bool shift() const { return level == KeyLevel::shift || level == KeyLevel::shift_altgr; }
  bool altgr() const { return level == KeyLevel::altgr || level == KeyLevel::shift_altgr; }
  bool operator==(const KeyStroke&) const = default;
};

// The strokes that type one character: one, or a dead key and then the base key.
using KeyPath = std::vector<KeyStroke>;

// A dead key followed by a key of the board, and the character the pair composes.
struct DeadKeyComposition {
  KeyStroke dead;
  KeyStroke base;
  std::string character;
};

using KeyPositionMap = std::map<std::string, KeyPosition>;

class KeyboardLayout {
 public:
  KeyboardLayout() = default;
  // Ways are found for each character in the order: one stroke on the lowest level (keys
  // in board order), then a dead key and a base key, fewest modifiers first.
  KeyboardLayout(LayoutName name, std::string description, BoardShape shape,
                 std::vector<LayoutKey> keys,
                 const std::vector<DeadKeyComposition>& compositions = {});

  const LayoutName& name() const { return name_; }
  const std::string& description() const { return description_; }
  BoardShape shape() const { return shape_; }
  const std::vector<LayoutKey>& keys() const { return keys_; }
  const LayoutKey* key(std::string_view name) const;

  // The way to a character (one code point); null when no key of the layout types it.
  const KeyPath* path_for(std::string_view character) const;
  // Letters and digits typed by one stroke of the four rows, by (row, column): column 0
  // is the key of "1", "q", "a", "z" on US QWERTY, so US positions are the classic ones.
  const KeyPositionMap& positions() const { return positions_; }
  // Whether any key of the block types a letter without AltGr.
  bool has_letters() const;

  // The keys the keymap gives the third level (ISO_Level3_Shift) and the fifth, by XKB
  // name. Most layouts put the third on the right Alt (AltGr); Neo puts it on Caps Lock and
  // the key beside Return, and the fifth on the right Alt.
  void set_level_keys(std::vector<std::string> level3, std::vector<std::string> level5);
  const std::vector<std::string>& level3_keys() const { return level3_keys_; }
  const std::vector<std::string>& level5_keys() const { return level5_keys_; }

 private:
  LayoutName name_;
  std::string description_;
  BoardShape shape_ = BoardShape::ansi;
  std::vector<LayoutKey> keys_;
  std::map<std::string, KeyPath, std::less<>> paths_;
  KeyPositionMap positions_;
  std::vector<std::string> level3_keys_;
  std::vector<std::string> level5_keys_;
};

// The key held for a stroke's third level, as the board lights and labels it: AltGr on the
// right Alt where that gives the level (or the keymap names no level-3 key); otherwise the
// drawn level-3 key of the hand that does not press the stroke's key, labelled "Mod3".
struct Level3Modifier {
  std::string for_left_hand;   // held while the left hand presses the stroke's key
  std::string for_right_hand;  // held while the right hand does
  std::string label;
};
Level3Modifier level3_modifier(const KeyboardLayout& layout);
// Whether the left hand presses the key (the Shift of the other hand goes with it).
bool pressed_by_left_hand(BoardShape shape, std::string_view key_name);

// The key names of each row of the drawn board, top to bottom; row 4 is the space bar.
const std::vector<std::vector<std::string>>& board_rows(BoardShape shape);
// The position a key is measured at: (row, column) with column 0 at AE01/AD01/AC01/AB01.
std::optional<KeyPosition> board_position(BoardShape shape, std::string_view key_name);

// The board shape a layout is usually sold on: ANSI for the US layouts, ISO elsewhere.
BoardShape usual_board_shape(const LayoutName& name);

enum class Finger {
  left_little,
  left_ring,
  left_middle,
  left_index,
  right_index,
  right_middle,
  right_ring,
  right_little,
  thumb
};
// The touch-typing finger of a key, from its column (the space bar is the thumb's).
Finger finger_for(const KeyPosition& position);
const char* finger_name(Finger finger);  // "left little finger", ...

}  // namespace ks
