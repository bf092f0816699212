#pragma once
// The modal "Lesson Result" card shown after a regular sentence: five measurement lines,
// what KeyStave noticed, the coaching note and three buttons. Its buttons and its
// window's close request go to the card rules, which decide when it is destroyed.
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <vector>

#include "flow/texts/result_card_text.hpp"

namespace ks {

class ResultCard : public QDialog {
  Q_OBJECT

 public:
  ResultCard(const ResultCardText& text, QWidget* main_window);

  QLabel* title_label;
  QLabel* subtitle_label;
  QFrame* stats_panel;
  std::vector<QLabel*> stat_labels;
  QLabel* noticed_label;
  QLabel* insight_label = nullptr;  // only when there is a coaching note
  QPushButton* continue_button;
  QPushButton* settings_button;
  QPushButton* turn_off_button;

  // The window's close button and Escape act as "Continue" (Return presses it).
  std::function<void()> on_close_request;

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_stats_panel(const ResultCardText& text);
  void build_noticed_box(const ResultCardText& text, QBoxLayout* layout);
  void build_buttons(QBoxLayout* layout);
};

}  // namespace ks
