/*
 * Checks how key presses built by hand are named. x11_key_name turns a press into an X11 keysym
 * name such as "BackSpace", "Next" or "comma", working from the Qt key, the text and the native
 * keysym. key_input_from packs a press into a name, a character and a code. Every press is built
 * by event() with no modifiers, so the cases differ only in key, text, scan code and keysym.
 */
#include "ui/key_names.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

// Scan code and keysym default to zero, as when the platform supplies no native values; the native
// modifiers are always zero.
QKeyEvent event(int key, const QString& text, quint32 scan_code = 0, quint32 keysym = 0) {
  return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, scan_code, keysym, 0, text);
}

TEST(KeyNames, X11NamesForTheKeysTheCaptureTellsApart) {
  struct Case {
    int key;
    QString text;
    quint32 keysym;
    const char* name;
  };
  // A left or right modifier is told apart only by its native keysym: with keysym 0 the case
  // expects the left name.
  const Case cases[] = {
      {Qt::Key_Backspace, "\b", 0, "BackSpace"},
      {Qt::Key_Shift, "", 0, "Shift_L"},  // no keysym: the left key
      {Qt::Key_Shift, "", 0xffe2, "Shift_R"},
      {Qt::Key_Control, "", 0xffe4, "Control_R"},
      {Qt::Key_Control, "", 0xffe3, "Control_L"},
      {Qt::Key_Alt, "", 0xffea, "Alt_R"},
      {Qt::Key_Alt, "", 0, "Alt_L"},
      {Qt::Key_Return, "\r", 0, "Return"},
      {Qt::Key_Left, "", 0, "Left"},
      {Qt::Key_PageDown, "", 0, "Next"},
      {Qt::Key_CapsLock, "", 0, "Caps_Lock"},
      {Qt::Key_F5, "", 0, "F5"},
      {Qt::Key_Space, " ", 0, "space"},
      {Qt::Key_A, "A", 0, "A"},
      {Qt::Key_A, "\x01", 0, "a"},  // Ctrl+A produces a control character
      {Qt::Key_7, "7", 0, "7"},
      {Qt::Key_Comma, ",", 0, "comma"},
      {Qt::Key_Apostrophe, "'", 0, "apostrophe"},
      {Qt::Key_Eacute, QString::fromUtf8("\xc3\xa9"), 0, "\xc3\xa9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(x11_key_name(event(c.key, c.text, 0, c.keysym)), c.name) << c.name;
  }
}

// A nonzero scan code (28 here) is returned as the code; with scan code 0 the Qt key value,
// Qt::Key_T, is used instead.
TEST(KeyNames, KeyInputCarriesTheCharacterAndTheScanCodeOrElseTheKeyValue) {
  const KeyInput native = key_input_from(event(Qt::Key_T, "t", 28));
  EXPECT_EQ(native.name, "t");
  EXPECT_EQ(native.character, "t");
  EXPECT_EQ(native.code, 28);
  const KeyInput offscreen = key_input_from(event(Qt::Key_T, "T"));
  EXPECT_EQ(offscreen.character, "T");
  EXPECT_EQ(offscreen.code, Qt::Key_T);
  // A modifier press carries no text, so its character is empty.
  EXPECT_EQ(key_input_from(event(Qt::Key_Shift, "")).character, "");
}

}  // namespace
}  // namespace ks
