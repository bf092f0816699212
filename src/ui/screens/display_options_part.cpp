// The display options on the Options screen: theme, typing marks, lesson font and spoken
// feedback, two by two under their captions. A choice applies at once.
#include <QGridLayout>

#include "records/settings_options.hpp"
#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// Builds a two-column grid of four captioned drop-downs. Each drop-down is bound to one
// AppController setter through a member pointer, and every choice redraws the whole Options
// screen.
void TypingApp::add_display_options(QVBoxLayout* screen) {
  struct Choice {
    const char* caption;
    QStringList options;
    std::string selected;
    void (AppController::*choose)(const std::string&);
    const char* tip;
  };
  const auto list = [](const auto& options) {
    QStringList out;
    for (const char* option : options) out << option;
    return out;
  };
  const DisplayOptions look = app().display_options();
  // The marks setting is held as a flag, so it is mapped back to option text here: true selects
  // entry 1 and false selects entry 0, which lets the drop-down preselect it by text.
  const std::string marks = look.shape_marks ? TYPING_MARKS_OPTIONS[1] : TYPING_MARKS_OPTIONS[0];
  // The spoken-feedback enum value is used directly as the index into SPOKEN_FEEDBACK_OPTIONS, so
  // the enum order and the list order must match.
  const char* spoken = SPOKEN_FEEDBACK_OPTIONS[static_cast<int>(look.spoken)];
  const Choice choices[] = {
      {"Theme", list(UI_THEME_OPTIONS), state().ui_theme, &AppController::choose_theme,
       "High contrast makes every text stand out at 7:1 and rings the focused control."},
      {"Marks", list(TYPING_MARKS_OPTIONS), marks, &AppController::choose_typing_marks,
       "Colour and shape also underlines wrong letters, boxes the current letter and "
       "outlines the next key."},
      {"Lesson font", list(LESSON_FONT_OPTIONS), state().lesson_font,
       &AppController::choose_lesson_font, "The font of the sentence and of what you type."},
      {"Spoken feedback", list(SPOKEN_FEEDBACK_OPTIONS), spoken,
       &AppController::choose_spoken_feedback,
       "What a screen reader hears while you type: nothing, your mistakes, or also each "
       "finished word."},
  };
  auto* grid_holder = new QWidget;
  auto* grid = new QGridLayout(grid_holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(px(24));
  grid->setVerticalSpacing(px(4));
  int index = 0;
  for (const Choice& choice : choices) {
    // Each pair of choices takes two grid rows, with the caption on the upper row and the box on
    // the one below. Index 0 goes to row 0, column 0; 1 to row 0, column 1; 2 to row 2, column 0;
    // 3 to row 2, column 1.
    const int row = index / 2 * 2;
    const int column = index % 2;
    ++index;
    const QString name = choice.caption;
    grid->addWidget(
        make_label({.text = name + ":", .size = 13, .style = FontStyle::bold, .fg = kSkyBlue}), row,
        column, Qt::AlignHCenter);
    QComboBox* box = screen_parts::make_choice_box(choice.options, choice.selected, name);
    tooltips.add_tooltip(box, choice.tip);
    // activated fires only on a user choice, even when the same item is picked again. The text
    // preselected by make_choice_box does not trigger it.
    connect(box, &QComboBox::activated, this,
            guarded(box, [this, box, name, choose = choice.choose] {
              (app().*choose)(box->currentText().toStdString());
              // The redraw deletes this box, so its text is read before the redraw. Focus then
              // goes to the new box with the same name, keeping keyboard users on the control they
              // just used.
              show_options_screen();
              screen_parts::focus_by_name(start_frame, name);
            }));
    grid->addWidget(box, row + 1, column, Qt::AlignHCenter);
  }
  add_spaced(screen, grid_holder, {16, 8});
}

}  // namespace ks
