#pragma once
// The light guide panel beside the lesson: five heading/value lines and three buttons.
// It keeps its fixed 260 px width whatever its texts.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace ks {

class Tooltips;

class GuidePanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr int WIDTH = 260;

  GuidePanel(bool sound_enabled, bool result_cards_enabled, Tooltips& tooltips,
             QWidget* parent = nullptr);

  QLabel* coach_title_label;
  QFrame* coach_separator;
  QLabel* coach_focus_title;
  QLabel* coach_focus_value;
  QLabel* coach_status_title;
  QLabel* coach_status_value;
  QLabel* coach_wpm_title;
  QLabel* coach_wpm_value;
  QLabel* coach_pattern_title;
  QLabel* coach_pattern_value;
  QLabel* coach_error_title;
  QLabel* coach_error_value;
  QFrame* coach_button_frame;
  QPushButton* coach_sound_button;
  QPushButton* coach_result_card_button;
  QPushButton* coach_feedback_button;

 private:
  void name_widgets();  // object names as the fields, for diagnostics
};

}  // namespace ks
