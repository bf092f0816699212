// What a screen reader hears, through real widgets: labels whose text changes keep their
// names on the shown words; the lesson boxes and the result-card settings' entries have
// names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <vector>

#include "app_fixture.hpp"
#include "ui/result_card_settings_popup.hpp"
#include "ui/screens/submit_test_data_screen.hpp"
#include "widget_find.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::button;
using testing::click;
using testing::spoken_name;
using testing::TestTypingApp;

// Every label under root that shows text is read out as that text.
void expect_labels_read_as_shown(QWidget* root) {
  // Every QLabel under root is checked, at any depth.
  for (QLabel* label : root->findChildren<QLabel*>()) {
    // Empty labels are skipped, and so are labels hidden relative to root, so labels on pages of
    // the frame that are not shown do not count.
    if (label->text().isEmpty() || !label->isVisibleTo(root)) continue;
    EXPECT_EQ(spoken_name(label), label->text()) << label->objectName().toStdString();
  }
}

TEST(AccessibleNames, CreatingAProfileRenamesTheBadgeAndTheStatusLine) {
  AppFixture f;
  TestTypingApp& w = f.start();
  w.show_create_profile_screen();
  testing::settle();
  // The first line edit on the create-profile screen is taken as the name field.
  w.start_frame->findChild<QLineEdit*>()->setText("Ann");
  click(button(w.start_frame, "Create Profile"));
  testing::settle();
  QLabel* badge = testing::label(w.start_frame, "Current User: Ann");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(spoken_name(badge), "Current User: Ann");
  expect_labels_read_as_shown(w.start_frame);
  // The status line starts with the profile's name, so it is found by its fixed ending. If more
  // than one label matches, the last one wins.
  QLabel* status = nullptr;
  for (QLabel* l : w.start_frame->findChildren<QLabel*>())
    if (l->text().endsWith("profile created and selected.")) status = l;
  ASSERT_NE(status, nullptr);
}

TEST(AccessibleNames, TheSubmissionStatusLineIsReadAsItStands) {
  AppFixture f;
  TestTypingApp& w = f.start();
  SubmitTestDataScreen* screen = w.show_submit_test_data_screen();
  testing::settle();
  click(screen->submit_button);  // refused: the package's contents are not acknowledged
  testing::settle();
  const QString refusal =
      "Please confirm that you understand what the submission package includes.";
  // The label's text and its spoken name must both equal the refusal, which shows the name follows
  // the text when the text changes.
  EXPECT_EQ(screen->status_label->text(), refusal);
  EXPECT_EQ(spoken_name(screen->status_label), refusal);
}

TEST(AccessibleNames, TheLessonBoxesAreNamedAndThePromptIsReadAsTheSentence) {
  AppFixture f;
  TestTypingApp& w = f.start();
  LessonScreen& lesson = *w.lesson_frame;
  EXPECT_FALSE(spoken_name(lesson.input_box).isEmpty());
  // Before any change, the prompt box is read as the current target sentence. After
  // set_prompt_text, it is read as the new words.
  EXPECT_EQ(spoken_name(lesson.prompt_box), QString::fromStdString(w.state().target_text));
  lesson.set_prompt_text("KeyStave is ready.");
  EXPECT_EQ(spoken_name(lesson.prompt_box), "KeyStave is ready.");
  lesson.set_status("Adaptive lessons started.", "#4CAF50");
  lesson.set_coach_line(CoachLine::focus, "Ready");
  lesson.set_user_badge_text("Current User: Ann");
  // Status, coach line and badge are all changed first, so this checks that each changed label
  // still reads as its new text.
  expect_labels_read_as_shown(&lesson);
  testing::expect_named(&lesson);
}

TEST(AccessibleNames, TheResultCardSettingsEntriesAreNamedByTheirHeadings) {
  // The popup is built with no parent. Each entry's spoken name is the heading shown above it.
  ResultCardSettingsPopup popup(3, nullptr);
  EXPECT_EQ(spoken_name(popup.frequency_entry), "Show result cards every:");
  EXPECT_EQ(spoken_name(popup.hide_entry), "Temporarily hide cards for:");
}

}  // namespace
}  // namespace ks
