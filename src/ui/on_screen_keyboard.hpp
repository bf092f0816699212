#pragma once
// The on-screen keyboard: the alphanumeric block of an ANSI or ISO board, Shift on both
// sides, the space bar and AltGr. Each key shows what it types unshifted, and small,
// what Shift and AltGr give where that differs; the layout changes only the labels.
// The way to the next character is lit: its key with Shift and/or AltGr (or the key that
// gives the third level where that is not AltGr: Neo's Mod3), and for a character that
// needs a dead key, the dead key as the first step.
#include <QFrame>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "core/keyboard_layout.hpp"

namespace ks {

class KeyCap : public QWidget {
  Q_OBJECT

 public:
  // first: the next key to press; then: the key after a dead key.
  enum class Light { off, first, then };

  explicit KeyCap(int width_units, QWidget* parent = nullptr);
  void set_labels(const QString& main, const QString& shift, const QString& altgr);
  void set_light(Light light);
  void set_finger_colour(const QString& colour);  // "" for none
  Light light() const { return light_; }
  const QString& main_label() const { return main_; }
  // The ring round the next key when marks carry shapes, in pixels.
  static int outline_width();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString main_, shift_, altgr_, finger_;
  Light light_ = Light::off;
};

class OnScreenKeyboard : public QFrame {
  Q_OBJECT

 public:
  explicit OnScreenKeyboard(QWidget* parent = nullptr);

  // Relabels the keys (rebuilding the rows when the board's shape changes).
  void show_layout(const KeyboardLayout& layout, bool finger_colours);
  void light(const KeyPath& path);

  // A key by its XKB name ("AC01", "SPCE") or a modifier: "LFSH", "RTSH", "RALT", "CAPS".
  KeyCap* key(const std::string& name) const;
  // The names of the lit keys, in board order, each with its step: "AD11:1", "AD03:2".
  std::vector<std::string> lit_keys() const;

 private:
  void build(BoardShape shape);

  BoardShape shape_ = BoardShape::ansi;
  bool built_ = false;
  std::vector<std::pair<std::string, KeyCap*>> keys_;  // board order
  std::map<std::string, KeyCap*> by_name_;
  std::vector<KeyCap*> lit_;
  Level3Modifier level3_{"RALT", "RALT", "AltGr"};  // what a third-level stroke holds
};

}  // namespace ks
