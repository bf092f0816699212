#pragma once
// The on-screen keyboard: one label per key of the keyboard model, rows centred
// under each other; the labels are kept by lower-case key so the next key can be lit.
#include <QFrame>
#include <QLabel>
#include <map>
#include <string>

namespace ks {

using KeyLabels = std::map<std::string, QLabel*>;

// Fills `frame` with the key rows and returns the labels by key.
KeyLabels build_keyboard(QFrame* frame);

// Colours one key (unlit: white on kRaisedBg; lit: black on kAmber).
void set_key_colours(QLabel* key, const QString& bg, const QString& fg);

}  // namespace ks
