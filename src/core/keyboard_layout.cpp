/*
 * Holds the fixed board geometry and one layout's lookups. make_rows lays out five rows of XKB key
 * names for each board shape, board_rows caches them, and board_position turns a key name into
 * (row, column); pressed_by_left_hand, level3_modifier and finger_for all read that geometry. The
 * KeyboardLayout constructor walks the keys and then the dead-key compositions once. It fills a
 * character-to-strokes map and a letter and digit position map, where the first entry for a
 * character wins, so insertion order decides which way is kept.
 */
#include "core/keyboard_layout.hpp"

#include <algorithm>

#include "support/text.hpp"

namespace ks {
namespace {

bool name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool is_name(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), name_character);
}

std::vector<std::string> numbered(const char* prefix, int first, int last) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i)
    names.push_back(prefix + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return names;
}

// ANSI rows come out 13, 13, 11, 10 and 1 keys long, and ISO rows 13, 12, 12, 11 and 1, because
// BKSL moves to the home row and LSGT opens the bottom row.
std::vector<std::vector<std::string>> make_rows(BoardShape shape) {
  std::vector<std::string> digits{"TLDE"};
  for (auto& name : numbered("AE", 1, 12)) digits.push_back(name);
  std::vector<std::string> top = numbered("AD", 1, 12);
  std::vector<std::string> home = numbered("AC", 1, 11);
  std::vector<std::string> bottom = numbered("AB", 1, 10);
  if (shape == BoardShape::ansi) {
    top.push_back("BKSL");
  } else {
    home.push_back("BKSL");
    bottom.insert(bottom.begin(), "LSGT");
  }
  return {digits, top, home, bottom, {"SPCE"}};
}

bool is_letter_or_digit(std::string_view character) {
  const std::u32string code_points = decode_utf8(character);
  return code_points.size() == 1 && (is_letter(code_points[0]) || is_digit(code_points[0]));
}

}  // namespace

std::string LayoutName::text() const {
  return variant.empty() ? layout : layout + "(" + variant + ")";
}

// Either the whole text is a name, or it ends in ")" with non-empty names on both sides. For
// "de(neo)", open is 2 and size is 7, so the variant is substr(3, 3), "neo"; "de()" and "de(neo"
// give nullopt.
std::optional<LayoutName> LayoutName::parse(std::string_view text) {
  const auto open = text.find('(');
  if (open == std::string_view::npos) {
    if (!is_name(text)) return std::nullopt;
    return LayoutName{std::string(text), ""};
  }
  if (text.back() != ')') return std::nullopt;
  const std::string_view layout = text.substr(0, open);
  const std::string_view variant = text.substr(open + 1, text.size() - open - 2);
  if (!is_name(layout) || !is_name(variant)) return std::nullopt;
  return LayoutName{std::string(layout), std::string(variant)};
}

const std::vector<std::vector<std::string>>& board_rows(BoardShape shape) {
  static const auto ansi = make_rows(BoardShape::ansi);
  static const auto iso = make_rows(BoardShape::iso);
  return shape == BoardShape::ansi ? ansi : iso;
}

// Names off the drawn board, such as "RALT" or "CAPS", give nullopt. Rows led by TLDE or LSGT
// shift back by one, so on ISO LSGT is (3, -1), AB01 is (3, 0) and the space bar is (4, 0).
std::optional<KeyPosition> board_position(BoardShape shape, std::string_view key_name) {
  const auto& rows = board_rows(shape);
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const auto& keys = rows[row];
    const auto found = std::find(keys.begin(), keys.end(), key_name);
    if (found == keys.end()) continue;
    // The first row's leading key sits left of column 0; so does the ISO extra key.
    const bool leads = keys.front() == "TLDE" || keys.front() == "LSGT";
    return KeyPosition{row, static_cast<int>(found - keys.begin()) - (leads ? 1 : 0)};
  }
  return std::nullopt;
}

BoardShape usual_board_shape(const LayoutName& name) {
  return name.layout == "us" ? BoardShape::ansi : BoardShape::iso;
}

KeyboardLayout::KeyboardLayout(LayoutName name, std::string description, BoardShape shape,
                               std::vector<LayoutKey> keys,
                               const std::vector<DeadKeyComposition>& compositions)
    : name_(std::move(name)),
      description_(std::move(description)),
      shape_(shape),
      keys_(std::move(keys)) {
  // Level is the outer loop, so a base-level character on any key beats an AltGr stroke on an
  // earlier key, and board order breaks ties within a level, since try_emplace never overwrites.
  // Positions use each key's own position field and skip row 4.
  for (int level = 0; level < LEVEL_COUNT; ++level) {
    for (const LayoutKey& key : keys_) {
      const KeySymbol& symbol = key.levels[level];
      if (symbol.dead || symbol.text.empty()) continue;
      const KeyStroke stroke{key.name, static_cast<KeyLevel>(level)};
      paths_.try_emplace(symbol.text, KeyPath{stroke});
      if (key.position.first <= 3 && is_letter_or_digit(symbol.text))
        positions_.try_emplace(symbol.text, key.position);
    }
  }
  // The sort ranks by the sum of level numbers: a dead key on AltGr (2) with a shifted base (1)
  // costs 3 and comes after a plain dead key (0) with a shifted base, which costs 1; ties keep
  // input order. Single strokes were inserted first, so they win over compositions.
  std::vector<const DeadKeyComposition*> by_effort;
  for (const auto& composition : compositions) by_effort.push_back(&composition);
  const auto effort = [](const DeadKeyComposition* c) {
    return static_cast<int>(c->dead.level) + static_cast<int>(c->base.level);
  };
  std::stable_sort(by_effort.begin(), by_effort.end(),
                   [&](const auto* a, const auto* b) { return effort(a) < effort(b); });
  for (const auto* composition : by_effort)
    paths_.try_emplace(composition->character, KeyPath{composition->dead, composition->base});
}

const LayoutKey* KeyboardLayout::key(std::string_view name) const {
  const auto found =
      std::find_if(keys_.begin(), keys_.end(), [&](const LayoutKey& k) { return k.name == name; });
  return found == keys_.end() ? nullptr : &*found;
}

const KeyPath* KeyboardLayout::path_for(std::string_view character) const {
  const auto found = paths_.find(character);
  return found == paths_.end() ? nullptr : &found->second;
}

// Only levels 0 and 1 count, dead keys are skipped, and a digit alone gives false.
bool KeyboardLayout::has_letters() const {
  for (const LayoutKey& key : keys_) {
    for (int level : {0, 1}) {
      const std::u32string text = decode_utf8(key.levels[level].text);
      if (!key.levels[level].dead && text.size() == 1 && is_letter(text[0])) return true;
    }
  }
  return false;
}

void KeyboardLayout::set_level_keys(std::vector<std::string> level3,
                                    std::vector<std::string> level5) {
  level3_keys_ = std::move(level3);
  level5_keys_ = std::move(level5);
}

// CAPS and LFSH are named directly because they are off the drawn board. Otherwise rows 0–3 up to
// column 4 are left: AD05 (column 4) is left, AD06 is right, and TLDE and LSGT (column -1) are
// left. The space bar and unknown keys give false.
bool pressed_by_left_hand(BoardShape shape, std::string_view key_name) {
  if (key_name == "CAPS" || key_name == "LFSH") return true;
  const auto position = board_position(shape, key_name);
  return position && position->first < 4 && position->second <= 4;
}

Level3Modifier level3_modifier(const KeyboardLayout& layout) {
  const auto& keys = layout.level3_keys();
  const auto drawn = [&](const std::string& name) {
    return name == "CAPS" || name == "RALT" || board_position(layout.shape(), name).has_value();
  };
  std::vector<std::string> left, right;
  for (const std::string& name : keys) {
    if (name == "RALT" || !drawn(name)) continue;
    (pressed_by_left_hand(layout.shape(), name) ? left : right).push_back(name);
  }
  const bool altgr = std::find(keys.begin(), keys.end(), "RALT") != keys.end();
  // Any RALT in the list, or no drawn key besides it, gives AltGr. Otherwise, with ISO keys CAPS
  // (left) and BKSL (column 11, right), a left-hand key holds BKSL and a right-hand key holds
  // CAPS; a one-sided list uses its first key for both.
  if (altgr || (left.empty() && right.empty())) return {"RALT", "RALT", "AltGr"};
  // One hand holds the modifier while the other presses the key; a board with the
  // modifier on one side only uses it for both.
  return {right.empty() ? left.front() : right.front(), left.empty() ? right.front() : left.front(),
          "Mod3"};
}

// Columns are clamped to 0–9, so column -1 goes to the left little finger and columns 10–12 to the
// right little finger; columns 3–4 share the left index and 5–6 the right index.
Finger finger_for(const KeyPosition& position) {
  if (position.first == 4) return Finger::thumb;
  static constexpr Finger by_column[] = {
      Finger::left_little, Finger::left_ring,    Finger::left_middle, Finger::left_index,
      Finger::left_index,  Finger::right_index,  Finger::right_index, Finger::right_middle,
      Finger::right_ring,  Finger::right_little,
  };
  const int column = std::clamp(position.second, 0, 9);
  return by_column[column];
}

// Indexed by enum value, so the nine names must follow the enum's declaration order.
const char* finger_name(Finger finger) {
  static constexpr const char* names[] = {
      "left little finger", "left ring finger",    "left middle finger",
      "left index finger",  "right index finger",  "right middle finger",
      "right ring finger",  "right little finger", "thumb",
  };
  return names[static_cast<int>(finger)];
}

}  // namespace ks
