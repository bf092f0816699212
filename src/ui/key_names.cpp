#include "ui/key_names.hpp"

#include <map>

namespace ks {
namespace {

// X11 keysyms of the right-hand modifiers; without a keysym the left key is assumed.
constexpr quint32 XK_Shift_R = 0xffe2;
constexpr quint32 XK_Control_R = 0xffe4;
constexpr quint32 XK_Meta_R = 0xffe8;
constexpr quint32 XK_Alt_R = 0xffea;

// Appends "_R" or "_L", so "Shift" with right set gives "Shift_R".
std::string sided(const char* base, bool right) {
  return std::string(base) + (right ? "_R" : "_L");
}

const std::map<int, const char*>& special_names() {
  static const std::map<int, const char*> names = {
      {Qt::Key_Backspace, "BackSpace"},
      {Qt::Key_Tab, "Tab"},
      {Qt::Key_Backtab, "ISO_Left_Tab"},
      {Qt::Key_Return, "Return"},
      {Qt::Key_Enter, "KP_Enter"},
      {Qt::Key_Escape, "Escape"},
      {Qt::Key_Delete, "Delete"},
      {Qt::Key_Insert, "Insert"},
      {Qt::Key_Home, "Home"},
      {Qt::Key_End, "End"},
      {Qt::Key_Left, "Left"},
      {Qt::Key_Up, "Up"},
      {Qt::Key_Right, "Right"},
      {Qt::Key_Down, "Down"},
      {Qt::Key_PageUp, "Prior"},
      {Qt::Key_PageDown, "Next"},
      {Qt::Key_CapsLock, "Caps_Lock"},
      {Qt::Key_NumLock, "Num_Lock"},
      {Qt::Key_ScrollLock, "Scroll_Lock"},
      {Qt::Key_Pause, "Pause"},
      {Qt::Key_Print, "Print"},
      {Qt::Key_Menu, "Menu"},
      {Qt::Key_Super_L, "Super_L"},
      {Qt::Key_Super_R, "Super_R"},
      {Qt::Key_AltGr, "ISO_Level3_Shift"},
      {Qt::Key_Space, "space"},
  };
  return names;
}

// X11 names of the printable ASCII characters that are not letters or digits.
const std::map<char, const char*>& punctuation_names() {
  static const std::map<char, const char*> names = {
      {'!', "exclam"},       {'"', "quotedbl"},    {'#', "numbersign"},  {'$', "dollar"},
      {'%', "percent"},      {'&', "ampersand"},   {'\'', "apostrophe"}, {'(', "parenleft"},
      {')', "parenright"},   {'*', "asterisk"},    {'+', "plus"},        {',', "comma"},
      {'-', "minus"},        {'.', "period"},      {'/', "slash"},       {':', "colon"},
      {';', "semicolon"},    {'<', "less"},        {'=', "equal"},       {'>', "greater"},
      {'?', "question"},     {'@', "at"},          {'[', "bracketleft"}, {'\\', "backslash"},
      {']', "bracketright"}, {'^', "asciicircum"}, {'_', "underscore"},  {'`', "grave"},
      {'{', "braceleft"},    {'|', "bar"},         {'}', "braceright"},  {'~', "asciitilde"},
  };
  return names;
}

// The native virtual key is compared with the right-hand keysym; any other value, zero included,
// gives the left name. An empty string tells the caller the key is not a modifier.
std::string modifier_name(int key, quint32 keysym) {
  switch (key) {
    case Qt::Key_Shift:
      return sided("Shift", keysym == XK_Shift_R);
    case Qt::Key_Control:
      return sided("Control", keysym == XK_Control_R);
    case Qt::Key_Alt:
      return sided("Alt", keysym == XK_Alt_R);
    case Qt::Key_Meta:
      return sided("Meta", keysym == XK_Meta_R);
    default:
      return "";
  }
}

// Letters keep the case they were typed in (the keysym of a shifted 'a' is "A").
std::string printable_name(int key, const QString& text) {
  // A single-letter event text is kept, so Shift+A gives "A". Otherwise, for instance when a
  // modifier changes the text, the lower-case letter comes from the key code: Key_C gives "c".
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    if (text.size() == 1 && text[0].isLetter()) return text.toStdString();
    return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
  }
  // Qt's digit key values equal their ASCII codes, so the cast yields the character itself.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>(key));
  // Space (0x20) is left out here because the special table names it. Letters and digits were
  // handled above, so only punctuation is looked up.
  if (key > 0x20 && key < 0x7f) {
    const auto found = punctuation_names().find(static_cast<char>(key));
    if (found != punctuation_names().end()) return found->second;
  }
  return "";
}

}  // namespace

std::string x11_key_name(const QKeyEvent& event) {
  const int key = event.key();
  if (auto name = modifier_name(key, event.nativeVirtualKey()); !name.empty()) return name;
  if (const auto found = special_names().find(key); found != special_names().end())
    return found->second;
  // The function key values are consecutive, so Key_F5 gives "F5".
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return "F" + std::to_string(key - Qt::Key_F1 + 1);
  if (auto name = printable_name(key, event.text()); !name.empty()) return name;
  // Anything left unnamed, such as a non-ASCII character, is named by its UTF-8 text.
  return event.text().isEmpty() ? "??" : event.text().toStdString();
}

KeyInput key_input_from(const QKeyEvent& event) {
  const quint32 scan_code = event.nativeScanCode();
  // A zero scan code means the platform gave none, so the Qt key value is used instead.
  return {x11_key_name(event), event.text().toStdString(),
          scan_code != 0 ? static_cast<int>(scan_code) : event.key()};
}

}  // namespace ks
