// "Your Progress" opened from the start screen as a typist would, with sessions and
// without, and its CSV export through the save dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QLabel>

#include "app_fixture.hpp"
#include "core/session_record.hpp"
#include "records/progress_export.hpp"
#include "records/session_records.hpp"
#include "records/settings.hpp"
#include "support/files.hpp"
#include "testing/progress_fixture.hpp"
#include "ui/key_heatmap.hpp"
#include "widget_find.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::button;
using testing::click;
using testing::expect_named;
using testing::shows;

// Returns the first HeatKey under root whose accessible name begins with the prefix, or nullptr;
// the ": " in a prefix such as "I: " keeps it from matching a longer key name.
const HeatKey* heat_key(QWidget* root, const QString& starts) {
  for (HeatKey* key : root->findChildren<HeatKey*>())
    if (key->accessibleName().startsWith(starts)) return key;
  return nullptr;
}

// Each test gets its own AppFixture and opens the progress screen the way a typist does, with the
// Progress button on the start screen.
class ProgressScreen : public ::testing::Test {
 protected:
  testing::TestTypingApp& open(const std::string& sessions) {
    f.dir.write(SETTINGS_FILE, "{\"beta_intro_seen\": true}");
    // An empty string writes no sessions file at all, which is the empty-profile case.
    if (!sessions.empty()) f.dir.write(SESSIONS_FILE_NAME, sessions);
    auto& w = f.start_at_first_screen();
    QPushButton* progress = button(w.start_frame, "Progress");
    // EXPECT rather than ASSERT, because the method must return a reference; without the button
    // the window stays on the start screen and the test's later checks fail.
    EXPECT_NE(progress, nullptr);
    if (progress) click(progress);
    QApplication::processEvents();
    return w;
  }
  AppFixture f;
};

TEST_F(ProgressScreen, WithSessionsShowsChartHeatmapPatternsAndConfusions) {
  auto& w = open(testing::progress_fixture());
  QWidget* screen = w.start_frame;
  EXPECT_TRUE(shows(screen, "Your Progress"));
  EXPECT_TRUE(shows(screen, "Current User: Guest"));
  EXPECT_NE(screen->findChild<QChartView*>(), nullptr);
  // The summary line comes from the two sessions in the progress fixture, and its double spaces
  // and middle dots must match exactly.
  EXPECT_TRUE(shows(screen,
                    "2 sessions  \u00b7  latest 40.0 WPM  \u00b7  average of the last 10 sessions: "
                    "30.0 WPM  \u00b7  clean completions: 50%"));

  // Time to reach is shown first: I has two timings, too few to colour.
  const HeatKey* i = heat_key(screen, "I: ");
  ASSERT_NE(i, nullptr);
  EXPECT_FALSE(i->measured());
  EXPECT_EQ(i->accessibleName(), "I: too few samples for the time to reach (2 samples)");
  click(button(screen, "Error rate"));
  QApplication::processEvents();
  EXPECT_EQ(heat_key(screen, "I: ")->accessibleName(),
            "I: too few samples for the error rate (expected 4 times)");
  EXPECT_NE(heat_key(screen, "Space: "), nullptr);
  // The chosen measure is the green one.
  EXPECT_TRUE(button(screen, "Error rate")->styleSheet().contains("#4CAF50"));
  EXPECT_FALSE(button(screen, "Time to reach")->styleSheet().contains("#4CAF50"));

  EXPECT_TRUE(shows(screen, "\u201ci\u201d \u2192 \u201co\u201d"));
  EXPECT_FALSE(shows(screen, "\u201cI\u201d \u2192 \u201co\u201d"));  // made once only
  EXPECT_TRUE(shows(screen, "ii"));
  EXPECT_TRUE(shows(screen, "io"));
  EXPECT_TRUE(shows(screen, "faster than recent"));
  EXPECT_TRUE(shows(screen, "low (6 samples)"));
  EXPECT_FALSE(shows(screen, "qq"));  // Ana's
  expect_named(screen);

  click(button(screen, "Back"));
  EXPECT_NE(button(w.start_frame, "Begin Lessons"), nullptr);
}

TEST_F(ProgressScreen, MeasuredKeysAreColouredFromBestToWorst) {
  std::string sessions;
  // Two sessions of "ab": a always reached in 0.1 s, b in 0.3 s, five times each.
  for (int n = 0; n < 5; ++n)
    sessions += R"({"timestamp": )" + std::to_string(1700000000 + n * 60) +
                R"(, "target_text": "ab", "keystrokes": [)"
                R"({"key": "a", "flight_time": 0.1, "dwell_time": 0.1}, )"
                R"({"key": "b", "flight_time": 0.3, "dwell_time": 0.1}]})"
                "\n";
  auto& w = open(sessions);
  const HeatKey* a = heat_key(w.start_frame, "A: ");
  const HeatKey* b = heat_key(w.start_frame, "B: ");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->measured());
  // With only two measured keys, the quicker one gets heat_colour(0) and the slower one
  // heat_colour(1).
  EXPECT_EQ(a->colour(), heat_colour(0));
  EXPECT_EQ(b->colour(), heat_colour(1));
  EXPECT_EQ(a->accessibleName(), "A: time to reach 0.10 s (5 samples)");
  // C never appears in the sessions, so it has no measure.
  EXPECT_FALSE(heat_key(w.start_frame, "C: ")->measured());
}

TEST_F(ProgressScreen, EmptyProfileHasASentenceAndNoChart) {
  auto& w = open("");
  EXPECT_TRUE(shows(w.start_frame, "Your Progress"));
  EXPECT_TRUE(shows(w.start_frame,
                    "No lessons saved for this profile yet. Finish a few "
                    "sentences and your progress will show here."));
  EXPECT_EQ(w.start_frame->findChild<QChartView*>(), nullptr);
  // With no sessions there is nothing to export, so the export button is absent.
  EXPECT_EQ(button(w.start_frame, "Export CSV\u2026"), nullptr);
  expect_named(w.start_frame);
}

TEST_F(ProgressScreen, ExportWritesTheCsvWhereTheDialogSays) {
  auto& w = open(testing::progress_fixture());
  QPushButton* export_button = button(w.start_frame, "Export CSV\u2026");
  ASSERT_NE(export_button, nullptr);
  click(export_button);  // cancelled: nothing written
  // w.boxes records each dialog: the save dialog's title, and the suggested file name holding the
  // profile name.
  EXPECT_TRUE(w.boxes.back().starts_with("save Export CSV | "));
  EXPECT_TRUE(w.boxes.back().ends_with("keystave-sessions-Guest.csv"));

  // An earlier export into this file was killed part way; its leftover goes now.
  f.dir.write(".mine.csv.keystave-tmp-Ab3xY9", "time,tar");
  // With save_path set, the save dialog answers with this path.
  w.save_path = QString::fromStdString((f.dir / "mine.csv").string());
  click(export_button);
  SessionRecords store(f.dir / SESSIONS_FILE_NAME);
  // The file must hold exactly what export_sessions gives for the same sessions read back from the
  // store.
  EXPECT_EQ(f.dir.read("mine.csv"),
            export_sessions(store.progress("Guest")->sessions, ExportFormat::csv));
  EXPECT_FALSE(std::filesystem::exists(f.dir / ".mine.csv.keystave-tmp-Ab3xY9"));
  EXPECT_TRUE(shows(w.start_frame, "Saved 2 sessions to " + w.save_path));

  // A path inside a folder that does not exist makes the save fail, and an error box is shown
  // instead.
  w.save_path = QString::fromStdString((f.dir / "no-such-folder" / "x.csv").string());
  click(export_button);
  EXPECT_TRUE(w.boxes.back().starts_with("error Export CSV | The sessions could not be saved"))
      << w.boxes.back();
}

}  // namespace
}  // namespace ks
