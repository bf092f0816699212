#pragma once
// The light guide panel beside the lesson: five heading/value lines and three buttons.
// It keeps its fixed 260 px width whatever its texts. Where its full spacing does not fit
// the window's height (a compact window, the first-run hint under the buttons, a long
// value), the gaps between its lines close up so the title and all five lines stay in view.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <vector>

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
  QLabel* coach_key_hint;
  QFrame* coach_button_frame;
  QPushButton* coach_sound_button;
  QPushButton* coach_result_card_button;
  QPushButton* coach_feedback_button;

  bool tight() const { return tight_; }
  // Chooses the full or the tight spacing for the panel's current height and contents.
  void fit_spacing();
  // Below the lesson (a large UI scale in a narrow window) the panel is as tall as its
  // lines and the lesson page scrolls instead, so the title is never scrolled away.
  void set_stacked(bool stacked);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void name_widgets();  // object names as the fields, for diagnostics
  void set_tight(bool tight);

  QWidget* content_ = nullptr;
  class QGridLayout* button_pair_ = nullptr;
  int pair_min_width_ = -1;  // Sound's and Cards' own minimum width, set aside while tight
  QVBoxLayout* lines_layout_ = nullptr;
  std::vector<std::pair<QSpacerItem*, int>> gaps_;  // each gap and its full height
  bool tight_ = false;
  bool fitting_ = false;
  bool stacked_ = false;
  void grow_to_content();
};

}  // namespace ks
