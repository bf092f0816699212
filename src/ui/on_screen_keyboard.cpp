/*
 * Draws the on-screen keyboard and lights the way to the next character. OnScreenKeyboard builds
 * rows of KeyCap widgets from board_rows for a board shape and keeps them both in board order
 * (keys_) and by name (by_name_). show_layout relabels them from a KeyboardLayout, rebuilding
 * first when the shape differs, and stores in level3_ which keys act as the third-level modifier.
 * light maps a KeyPath onto those keys using level3_, so show_layout must run first for a layout's
 * modifiers to light correctly. Each KeyCap paints its own colours, labels and ring from its light
 * state.
 */
#include "ui/on_screen_keyboard.hpp"

#include <QColor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "support/text.hpp"
#include "ui/style.hpp"

namespace ks {
namespace {

constexpr const char* kLitFirst = kAmber;
constexpr const char* kLitThen = "#FFF3C4";  // paler: the key after the dead key

// A key's width and height in pixels for `units` key widths (spacing included).
QSize key_size(int units) {
  const QFont font = ui_font(12, FontStyle::bold);
  const QFontMetrics metrics(font);
  // A unit is the width of a standard two-unit key. Wider keys add the 4 px gaps they cover, with
  // integer division: a 12-unit space bar is 6 units plus 5 gaps, and a 3-unit key is unit*3/2
  // with no gap added.
  const int unit = columns_width(font, 3) + px(8);
  return {unit * units / 2 + px(4) * (units / 2 - 1), metrics.height() + px(10)};
}

const char* finger_colour(Finger finger) {
  switch (finger) {
    case Finger::left_little:
    case Finger::right_little:
      return "#E57373";
    case Finger::left_ring:
    case Finger::right_ring:
      return "#FFB74D";
    case Finger::left_middle:
    case Finger::right_middle:
      return "#81C784";
    case Finger::left_index:
    case Finger::right_index:
      return "#64B5F6";
    case Finger::thumb:
      return "#BA68C8";
  }
  // Reached only for a value outside the enum; "" means no stripe to set_finger_colour.
  return "";
}

// The big label: letters in upper case, as printed on key caps.
// A letter key shows its capital, as keycaps do; a letter whose Shift types something
// else (é and 2 on French AZERTY) shows the letter itself.
QString main_label(const KeySymbol& symbol, const KeySymbol& shifted) {
  // The space bar gets no big label; show_layout gives it a spoken name instead.
  if (symbol.text == " ") return "";
  const std::u32string code_points = decode_utf8(symbol.text);
  // Only a single letter code point whose upper case equals the Shift level shows the capital: "a"
  // with Shift "A" shows "A".
  if (code_points.size() == 1 && is_letter(code_points[0]) && to_upper(symbol.text) == shifted.text)
    return QString::fromStdString(shifted.text);
  return QString::fromStdString(symbol.text);
}

QString small_label(const KeySymbol& symbol, const QString& main) {
  const QString text = QString::fromStdString(symbol.text);
  // A small label is dropped when it repeats the big one in either case or is a space, so a letter
  // key shows no Shift text.
  return text == main || text == main.toLower() || text == " " ? "" : text;
}

}  // namespace

// At least 3 px, even where px(4) is less.
int KeyCap::outline_width() { return std::max(3, px(4)); }

KeyCap::KeyCap(int width_units, QWidget* parent) : QWidget(parent) {
  // The fixed size keeps the row layouts from stretching a key; only the stretches at the row ends
  // grow.
  setFixedSize(key_size(width_units));
  setFont(ui_font(12, FontStyle::bold));
}

void KeyCap::set_labels(const QString& main, const QString& shift, const QString& altgr) {
  main_ = main;
  shift_ = shift;
  altgr_ = altgr;
  QStringList texts{main};
  if (!shift.isEmpty()) texts << shift;
  if (!altgr.isEmpty()) texts << altgr;
  // The spoken name joins the non-empty labels with spaces; a key with none is called "Blank key".
  const QString name = texts.join(' ').trimmed();
  set_spoken_name(this, name.isEmpty() ? "Blank key" : name);
  update();
}

void KeyCap::set_light(Light light) {
  // An unchanged light causes no repaint, so keys that light() lights again are left alone.
  if (light == light_) return;
  light_ = light;
  update();
}

void KeyCap::set_finger_colour(const QString& colour) {
  finger_ = colour;
  update();
}

void KeyCap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor bg(light_ == Light::first  ? kLitFirst
                  : light_ == Light::then ? kLitThen
                                          : kRaisedBg);
  const QColor fg(light_ == Light::off ? kWhite : "black");
  const QRect area = rect();
  painter.fillRect(area, bg);
  // A raised 2 px border: light above and left, dark below and right.
  painter.fillRect(QRect(0, 0, area.width(), 2), bg.lighter(160));
  painter.fillRect(QRect(0, 0, 2, area.height()), bg.lighter(160));
  painter.fillRect(QRect(0, area.height() - 2, area.width(), 2), bg.darker(160));
  painter.fillRect(QRect(area.width() - 2, 0, 2, area.height()), bg.darker(160));
  // The finger stripe is 3 px tall, just above the bottom bevel and inside the side bevels.
  if (!finger_.isEmpty())
    painter.fillRect(QRect(2, area.height() - 5, area.width() - 4, 3), QColor(finger_));
  painter.setPen(fg);
  painter.setFont(font());
  painter.drawText(area, Qt::AlignCenter, main_);
  QFont small = ui_font(7);
  painter.setFont(small);
  painter.setPen(light_ == Light::off ? QColor(text_colour_on(kMutedText, kRaisedBg))
                                      : QColor("black"));
  const QRect inner = area.adjusted(px(4), px(2), -px(4), -px(3));
  // Shift's text goes top left and AltGr's bottom right, inside a margin from the edge.
  painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, shift_);
  painter.drawText(inner, Qt::AlignRight | Qt::AlignBottom, altgr_);
  // The shape of the next key: a thick black ring inside its edge, over the bevel, so
  // the key stands out without its colour.
  if (light_ == Light::first && display_look().shape_marks) {
    const int ring = outline_width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    const QColor ink("black");
    painter.fillRect(QRect(0, 0, area.width(), ring), ink);
    painter.fillRect(QRect(0, area.height() - ring, area.width(), ring), ink);
    painter.fillRect(QRect(0, 0, ring, area.height()), ink);
    painter.fillRect(QRect(area.width() - ring, 0, ring, area.height()), ink);
  }
}

OnScreenKeyboard::OnScreenKeyboard(QWidget* parent) : QFrame(parent) {
  // The row container must exist before build, which fetches it with layout() and casts it to
  // QVBoxLayout.
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  build(BoardShape::ansi);
}

void OnScreenKeyboard::build(BoardShape shape) {
  auto* rows = static_cast<QVBoxLayout*>(layout());
  // Old rows are torn down fully: each key widget with its layout item, then the row item itself.
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QLayout* row = item->layout()) {
      while (QLayoutItem* key = row->takeAt(0)) {
        delete key->widget();
        delete key;
      }
    }
    delete item;
  }
  // These hold pointers to the deleted KeyCaps, so they are emptied before new keys are added.
  keys_.clear();
  by_name_.clear();
  lit_.clear();
  shape_ = shape;
  const auto add = [&](QHBoxLayout* row, const std::string& name, int units) {
    auto* key = new KeyCap(units);
    row->addWidget(key);
    keys_.emplace_back(name, key);
    by_name_[name] = key;
    return key;
  };
  const auto& board = board_rows(shape);
  for (std::size_t r = 0; r < board.size(); ++r) {
    auto* row = new QHBoxLayout;
    row->setSpacing(px(4));  // 2 px around each key
    row->setContentsMargins(0, px(2), 0, px(2));
    row->addStretch(1);
    // Rows are taken by index: 2 gets the hidden Caps Lock, 3 the two Shifts, 4 the right Alt
    // after its keys.
    const bool bottom = r == 3;
    // Caps Lock is drawn only where it gives the third level (Neo's left Mod3).
    if (r == 2) {
      KeyCap* caps = add(row, "CAPS", 3);
      caps->set_labels("Caps Lock", "", "");
      caps->hide();
    }
    if (bottom) add(row, "LFSH", shape == BoardShape::iso ? 3 : 5)->set_labels("Shift", "", "");
    for (const std::string& name : board[r]) add(row, name, name == "SPCE" ? 12 : 2);
    if (bottom) add(row, "RTSH", 5)->set_labels("Shift", "", "");
    if (r == 4) add(row, "RALT", 3)->set_labels("AltGr", "", "");
    row->addStretch(1);
    rows->addLayout(row);
  }
  // at() throws if the board has no SPCE, so every shape's rows must include it.
  by_name_.at("SPCE")->setAccessibleName("Space");
  built_ = true;
}

void OnScreenKeyboard::show_layout(const KeyboardLayout& layout, bool finger_colours) {
  if (!built_ || layout.shape() != shape_) build(layout.shape());
  for (const auto& [name, cap] : keys_) {
    const LayoutKey* key = layout.key(name);
    const auto position = board_position(shape_, name);
    // Keys without a board position are the added modifiers; their labels come from build and the
    // code below, not from the layout.
    const bool modifier = !position;
    if (!modifier) {
      // A board key the layout does not define is blanked rather than keeping its old labels.
      const QString main = key ? main_label(key->levels[0], key->levels[1]) : "";
      cap->set_labels(main, key ? small_label(key->levels[1], main) : "",
                      key ? small_label(key->levels[2], main) : "");
      if (name == "SPCE") set_spoken_name(cap, "Space");
    }
    // Modifiers never get a stripe; "" clears one left by an earlier layout shown with colours.
    cap->set_finger_colour(finger_colours && position ? finger_colour(finger_for(*position)) : "");
  }
  level3_ = level3_modifier(layout);
  const auto level3_key = [&](const std::string& name) {
    return level3_.label != "AltGr" &&
           (name == level3_.for_left_hand || name == level3_.for_right_hand);
  };
  // The right Alt is AltGr only where it gives the third level and the layout types
  // something there (not on US); Neo's gives the fifth (Mod4).
  const bool altgr =
      level3_.label == "AltGr" &&
      std::any_of(layout.keys().begin(), layout.keys().end(), [](const auto& key) {
        // A key counts only if its AltGr level types something not already on its plain or Shift
        // level.
        const std::string& text = key.levels[static_cast<int>(KeyLevel::altgr)].text;
        return !text.empty() && text != key.levels[0].text && text != key.levels[1].text;
      });
  const auto& level5 = layout.level5_keys();
  const bool mod4 = std::find(level5.begin(), level5.end(), "RALT") != level5.end();
  // RALT is labelled before the level3 loop, which overwrites it when RALT is itself a non-AltGr
  // third-level key.
  by_name_.at("RALT")->set_labels(altgr ? "AltGr" : mod4 ? "Mod4" : "Alt", "", "");
  for (const auto& [name, cap] : keys_)
    if (level3_key(name)) cap->set_labels(QString::fromStdString(level3_.label), "", "");
  // Caps Lock shows only when it is a third-level key.
  by_name_.at("CAPS")->setVisible(level3_key("CAPS"));
}

// Only keys whose light changes are repainted: a key lit again (a doubled letter, the
// Shift held over several capitals) stays as it is.
void OnScreenKeyboard::light(const KeyPath& path) {
  std::vector<std::pair<KeyCap*, KeyCap::Light>> wanted;
  // The later step first, so a key or modifier shared with the first step shows as first.
  for (std::size_t i = path.size(); i-- > 0;) {
    const KeyStroke& stroke = path[i];
    // Only step 0 is first; every later step is then. A path [dead key, e] lights e as then and
    // the dead key as first.
    const KeyCap::Light light = i == 0 ? KeyCap::Light::first : KeyCap::Light::then;
    const auto set = [&](const std::string& name) {
      const auto found = by_name_.find(name);
      if (found == by_name_.end()) return;
      // A key already wanted takes the newer light, which belongs to the earlier step because the
      // loop runs backwards.
      const auto same = std::find_if(wanted.begin(), wanted.end(),
                                     [&](const auto& lit) { return lit.first == found->second; });
      if (same != wanted.end()) {
        same->second = light;
      } else {
        wanted.emplace_back(found->second, light);
      }
    };
    set(stroke.key);
    const bool left_hand = pressed_by_left_hand(shape_, stroke.key);
    // Shift comes from the opposite hand: a left-hand key lights RTSH, a right-hand key LFSH.
    if (stroke.shift()) set(left_hand ? "RTSH" : "LFSH");
    if (stroke.altgr()) set(left_hand ? level3_.for_left_hand : level3_.for_right_hand);
  }
  // Keys lit before but not wanted now go off; wanted keys are set below, where an unchanged light
  // is skipped.
  for (KeyCap* key : lit_) {
    const bool stays = std::any_of(wanted.begin(), wanted.end(),
                                   [&](const auto& lit) { return lit.first == key; });
    if (!stays) key->set_light(KeyCap::Light::off);
  }
  lit_.clear();
  for (const auto& [key, light] : wanted) {
    key->set_light(light);
    lit_.push_back(key);
  }
}

KeyCap* OnScreenKeyboard::key(const std::string& name) const {
  const auto found = by_name_.find(name);
  return found == by_name_.end() ? nullptr : found->second;
}

std::vector<std::string> OnScreenKeyboard::lit_keys() const {
  std::vector<std::string> names;
  for (const auto& [name, cap] : keys_) {
    // Unlit keys are left out; the suffix gives the step, :1 for first and :2 for then.
    if (cap->light() == KeyCap::Light::first) names.push_back(name + ":1");
    if (cap->light() == KeyCap::Light::then) names.push_back(name + ":2");
  }
  return names;
}

}  // namespace ks
