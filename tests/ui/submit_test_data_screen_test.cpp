// The submission screen filled as a tester would, against the stand-in collection
// service on loopback over real TLS.
#include "ui/screens/submit_test_data_screen.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QThread>
#include <atomic>

#include "app_fixture.hpp"
#include "collect_service.hpp"
#include "records/settings.hpp"
#include "support/files.hpp"
#include "testing/https/loopback_https.hpp"
#include "testing/session_records.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

using testing::AppFixture;

// Listed as an accepted code in the service config of the full-submission test. Other tests use it
// to pass the access-code check.
const std::string kCode = "stave-beta-7731";

// Lets queued work from the worker run until `done`, for at most about 30 seconds.
template <class Done>
bool pump_until(Done done) {
  for (int i = 0; i < 3000 && !done(); ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  // Evaluated once more, so a condition that becomes true during the last sleep still counts.
  return done();
}

// `service_dir` is declared before `cert` because the certificate is created inside that folder
// during member initialisation.
struct SubmitScreenFixture : ::testing::Test {
  AppFixture f;
  testing::TempDir service_dir;
  testing::TestCertificate cert = testing::make_test_certificate(service_dir.path());

  // A service whose step 1 points at its own /up, where the upload is held open (about
  // 30 s at most) until `release`; `put_started` says the upload has begun.
  static void hold_upload(testing::LoopbackHttps& https, std::atomic<bool>& put_started,
                          std::atomic<bool>& release) {
    // Builds the upload URL from the request's Host header, so step 2 comes back to this same
    // server and port.
    https.server().Post("/functions/v1/create-submission-upload", [](const httplib::Request& req,
                                                                     httplib::Response& res) {
      res.set_content(
          dumps(Json{{"upload_url", "https://" + req.get_header_value("Host") + "/up"}}),
          "application/json");
    });
    // The PUT body is never read. The handler only flags the start and then blocks its server
    // thread until `release` is set or about 30 seconds pass.
    https.server().Put(
        "/up", [&](const httplib::Request&, httplib::Response&, const httplib::ContentReader&) {
          put_started = true;
          for (int i = 0; i < 3000 && !release; ++i) QThread::msleep(10);
        });
  }

  // Session records of Guest adding up to `minutes`.
  void practise(double minutes) {
    // The fixed seed makes the generated records the same on every run.
    SeededRandom r(3);
    std::string text;
    for (int i = 0; i < 3; ++i) {
      auto parts = testing::realistic_session_record(r, "Guest", 1.7e9 + i);
      // Each of the three records lasts minutes × 20 seconds, so together they add up to
      // `minutes`. For example, 7.5 gives 150 s each, 450 s in total.
      parts.set("session_duration", minutes * 20.0);
      text += parts.line() + "\n";
    }
    f.dir.write("typing_sessions.json", text);
  }
  // The default origin is a loopback port with nothing listening, so any online step fails at
  // connecting. The default is computed again on each call.
  SubmitTestDataScreen* open(
      const std::string& origin = "https://127.0.0.1:" +
                                  std::to_string(testing::unused_loopback_port())) {
    f.start();
    // The certificate path is passed alongside the origin so that TLS can verify the loopback
    // service's test certificate.
    f.window->submission_service = {origin, cert.cert.string()};
    SubmitTestDataScreen* screen = f.window->show_submit_test_data_screen();
    QApplication::processEvents();
    return screen;
  }
  std::string status(SubmitTestDataScreen* s) { return s->status_label->text().toStdString(); }
  // Lists the local backup packages that a submission writes into the data folder.
  std::vector<std::string> packages() {
    std::vector<std::string> out;
    for (const auto& name : testing::list_folder(f.dir.path()))
      if (name.starts_with("keystave_submission_")) out.push_back(name);
    return out;
  }
};

TEST_F(SubmitScreenFixture, RefusalsComeInOrderAndWriteNothing) {
  practise(10.0);
  SubmitTestDataScreen* s = open();
  // At exactly 10 minutes the gift-card option is available and ticked from the start.
  ASSERT_TRUE(s->gift_card_box->isEnabled());
  ASSERT_TRUE(s->gift_card_box->isChecked());
  struct Case {
    bool acknowledged;
    std::string code;
    std::string email;
    std::string status;
  };
  // The checks run in order: the acknowledgement is refused first even when the other fields are
  // filled, and an all-space code counts as empty.
  const std::vector<Case> cases = {
      {false, "", "", "Please confirm that you understand what the submission package includes."},
      {false, kCode, "a@b.c",
       "Please confirm that you understand what the submission package includes."},
      {true, "   ", "a@b.c", "Please enter your beta access code."},
      {true, kCode, "", "Please enter an email address for the gift card to be sent to."},
      {true, kCode, "a@b",
       "Whoops! Please enter a valid email address for the gift card to be sent to."},
  };
  for (const auto& c : cases) {
    s->acknowledge_box->setChecked(c.acknowledged);
    s->access_code_entry->setText(QString::fromStdString(c.code));
    s->email_entry->setText(QString::fromStdString(c.email));
    testing::click(s->submit_button);
    // Waits until the screen is no longer busy even for refusals, so the status text read next is
    // final.
    ASSERT_TRUE(pump_until([&] { return !s->busy(); }));
    EXPECT_EQ(status(s), c.status);
    // No refusal writes a package.
    EXPECT_TRUE(packages().empty());
  }
}

TEST_F(SubmitScreenFixture, ProfileBelowTheThresholdCannotAskForTheGiftCard) {
  // 7.5 minutes falls short of the 10-minute threshold by the 2.5 minutes the label reports.
  practise(7.5);
  SubmitTestDataScreen* s = open();
  // One scrolling page: the screen's own, not one inside the start frame's.
  EXPECT_EQ(f.window->start_frame->findChildren<QScrollArea*>().size(), 1);
  EXPECT_FALSE(s->gift_card_box->isEnabled());
  EXPECT_FALSE(s->gift_card_box->isChecked());
  EXPECT_EQ(s->gift_card_box->text(),
            "Gift card eligibility unlocks after 10 minutes of completed testing.");
  bool remaining_shown = false;
  for (QLabel* label : s->findChildren<QLabel*>())
    remaining_shown = remaining_shown ||
                      label->text().endsWith(
                          "Gift card eligibility: Not yet eligible (2.5 more minutes needed.)");
  EXPECT_TRUE(remaining_shown);

  s->acknowledge_box->setChecked(true);
  // Whitespace-only notes are saved as an empty string. Question 1 at index 2 is saved as
  // "Laptop", and the untouched question 0 is saved as "Prefer not to answer".
  s->questions[5].text->setPlainText("   \n ");
  s->questions[1].choice->setCurrentIndex(2);
  // An email is typed, but with the gift card unavailable the package records no wish and an empty
  // reward email.
  s->email_entry->setText("typed@example.org");
  s->access_code_entry->setText(QString::fromStdString(kCode));
  testing::click(s->submit_button);
  ASSERT_TRUE(pump_until([&] { return !s->busy(); }));
  // The local package is written even though the online flow fails afterwards.
  ASSERT_EQ(packages().size(), 1u);
  const Json package = Json::parse(f.dir.read(packages()[0]));
  EXPECT_EQ(package["reward_info"]["wants_gift_card"], false);
  EXPECT_EQ(package["reward_info"]["reward_email"], "");
  EXPECT_EQ(package["questionnaire"]["formal_typing_training"], "Prefer not to answer");
  EXPECT_EQ(package["questionnaire"]["device_type"], "Laptop");
  EXPECT_EQ(package["questionnaire"]["assistive_equipment_notes"], "");
  EXPECT_EQ(package["questionnaire"].size(), 11u);
  // Nothing listens on the service's port: the flow ends at its first step.
  EXPECT_TRUE(status(s).starts_with("Online submission setup failed: ")) << status(s);
}

TEST_F(SubmitScreenFixture, WholeSubmissionReachesTheServiceAndIsRecorded) {
  practise(12.0);
  collect::CollectService service(
      {cert.cert.string(), cert.key.string(), service_dir / "stored", {kCode}, 900.0, nullptr});
  // Port 0 lets the system pick a free port, and bind returns the port that was chosen.
  const int port = service.bind("127.0.0.1", 0);
  testing::ServingThread serving([&] { return service.serve(); }, [&] { service.stop(); });
  SubmitTestDataScreen* s = open("https://127.0.0.1:" + std::to_string(port));

  s->acknowledge_box->setChecked(true);
  // Name and code are padded with spaces. The saved name "Sam" and the accepted code show both are
  // trimmed.
  s->name_entry->setText("  Sam  ");
  s->email_entry->setText("sam@example.org");
  s->access_code_entry->setText(QString::fromStdString("  " + kCode + " "));
  testing::click(s->submit_button);
  // Checked straight after the click, before any events are pumped: the screen is already busy.
  EXPECT_FALSE(s->submit_button->isEnabled());
  EXPECT_FALSE(s->access_code_entry->isEnabled());
  EXPECT_FALSE(s->upload_progress->isHidden());
  ASSERT_TRUE(pump_until([&] { return !s->busy(); }));

  ASSERT_EQ(packages().size(), 1u);
  const std::string bytes = f.dir.read(packages()[0]);
  const Json package = Json::parse(bytes);
  const std::string id = package["submission_id"];
  EXPECT_EQ(status(s), "Submission complete. Submission ID: " + id);
  // The copy stored by the service is byte-identical to the local backup.
  EXPECT_EQ(*read_file(service_dir / "stored" / (id + ".json")), bytes);
  EXPECT_EQ(package["reward_info"]["reward_name"], "Sam");
  EXPECT_EQ(package["reward_info"]["wants_gift_card"], true);
  // The submission ID is kept both in memory and in settings.json.
  EXPECT_EQ(f.window->state().profile_stats["Guest"]["last_successful_submission_id"], id);
  const Json saved = Json::parse(f.dir.read("settings.json"));
  EXPECT_EQ(saved["profile_stats"]["Guest"]["last_successful_submission_id"], id);
  ASSERT_EQ(f.window->boxes.size(), 1u);
  EXPECT_EQ(f.window->boxes[0],
            "info Submission Complete | Your KeyStave beta submission was uploaded "
            "successfully.\n\nSubmission ID:\n" +
                id + "\n\nA local backup was also saved here:\n" + packages()[0]);
  EXPECT_TRUE(s->submit_button->isEnabled());
  EXPECT_TRUE(s->upload_progress->isHidden());
  // The worker's console lines reach the app's console, each line whole.
  const std::string console = f.console.text();
  // Matching the trailing newline checks that the worker's line arrived whole rather than split or
  // merged.
  EXPECT_NE(console.find("Upload URL received for submission: " + id + "\n"), std::string::npos)
      << console;
  EXPECT_NE(console.find("Submission confirmed: " + id + " "), std::string::npos) << console;

  // The access code stays in memory: no file the flow leaves behind holds it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(f.dir.path())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(read_file(entry.path())->find(kCode), std::string::npos) << entry.path();
  }
}

TEST_F(SubmitScreenFixture, ClosingTheWindowCancelsARunningUpload) {
  testing::LoopbackHttps https(cert);
  std::atomic<bool> put_started = false, release = false;
  hold_upload(https, put_started, release);
  SubmitTestDataScreen* s = open(https.start());
  s->acknowledge_box->setChecked(true);
  s->access_code_entry->setText(QString::fromStdString(kCode));
  testing::click(s->submit_button);
  // Waits until the upload is under way, so closing the window happens mid-upload.
  ASSERT_TRUE(pump_until([&] { return put_started.load(); }));

  f.window->close();
  ASSERT_TRUE(pump_until([&] { return !s->busy(); }));
  // Released only after the screen has finished, so the cancellation is not caused by the upload
  // ending on its own.
  release = true;
  EXPECT_EQ(status(s), "File upload failed: Cancelled.");
  EXPECT_TRUE(f.window->boxes.empty());
  // No submission ID is recorded for a cancelled upload.
  EXPECT_FALSE(f.window->state().profile_stats.contains("Guest") &&
               f.window->state().profile_stats["Guest"].contains("last_successful_submission_id"));
  // The backup package written before the upload stays on disk.
  EXPECT_EQ(packages().size(), 1u);
}

// A submission held at its upload: Cancel stops it and says where the package stays;
// Back and Save Feedback stay usable and leave (and so cancel) at once.
TEST_F(SubmitScreenFixture, ARunningSubmissionCanBeCancelledOrLeft) {
  testing::LoopbackHttps https(cert);
  std::atomic<bool> put_started = false, release = false;
  hold_upload(https, put_started, release);
  const std::string origin = https.start();
  // One server serves all three runs. `put_started` is reset each time so the wait is for this
  // run's own upload.
  for (const char* leave_by : {"Cancel", "Back", "Save Feedback"}) {
    SCOPED_TRACE(leave_by);
    put_started = false;
    SubmitTestDataScreen* s = open(origin);
    EXPECT_TRUE(s->cancel_button->isHidden());
    s->acknowledge_box->setChecked(true);
    s->access_code_entry->setText(QString::fromStdString(kCode));
    s->submit_button->setFocus();
    // Submit is pressed with the keyboard, so the focus check below reflects keyboard use.
    QTest::keyClick(s->submit_button, Qt::Key_Space);
    ASSERT_TRUE(pump_until([&] { return put_started.load(); }));
    ASSERT_TRUE(s->busy());
    EXPECT_FALSE(s->cancel_button->isHidden());
    // Submit becomes disabled while busy, and focus moves to Cancel instead of being lost.
    EXPECT_TRUE(s->cancel_button->hasFocus());  // the keyboard did not fall off Submit
    for (const char* name : {"Back", "Save Feedback"})
      EXPECT_TRUE(testing::button(f.window->start_frame, name)->isEnabled()) << name;

    if (std::string(leave_by) == "Cancel") {
      QTest::keyClick(s->cancel_button, Qt::Key_Space);
      ASSERT_TRUE(pump_until([&] { return !s->busy(); }));
      ASSERT_EQ(packages().size(), 1u);
      EXPECT_EQ(status(s), "Submission cancelled. The local backup " + packages()[0] +
                               " stays in your data folder; keystave-data submit can send it "
                               "later.");
      EXPECT_TRUE(s->cancel_button->isHidden());
      EXPECT_TRUE(s->submit_button->isEnabled());
      EXPECT_TRUE(s->submit_button->hasFocus());
    } else {
      // A QPointer becomes null when the screen is deleted, which shows that leaving destroyed it.
      QPointer<SubmitTestDataScreen> screen(s);
      testing::click(testing::button(f.window->start_frame, leave_by));
      testing::settle();
      EXPECT_TRUE(screen.isNull());
      EXPECT_NE(testing::label(f.window->start_frame,
                               std::string(leave_by) == "Back" ? "My Data" : "Feedback"),
                nullptr);
    }
    EXPECT_TRUE(f.window->boxes.empty());
    // Removes this run's packages, so the next run's count starts at zero.
    for (const auto& name : packages()) std::filesystem::remove(f.dir / name);
  }
  // Lets the last held upload handler return so the server can stop.
  release = true;
}

// A long profile name is cut in its middle where it is shown, so the page stays as wide
// as the window (it cannot scroll sideways); the package still names the profile whole.
TEST_F(SubmitScreenFixture, ALongProfileNameDoesNotWidenThePage) {
  std::string cyrillic;
  // A second name of 120 multi-byte letters, so cutting the name must work on characters, not
  // bytes.
  for (int i = 0; i < 120; ++i) cyrillic += "Ж";
  for (const std::string& name : {std::string(300, 'a'), cyrillic}) {
    f.dir.write(SETTINGS_FILE, R"({"beta_intro_seen": true, "current_user": ")" + name +
                                   R"(", "user_profiles": ["Guest", ")" + name +
                                   R"("], "selected_window_size": "Compact - 1000 x 600"})");
    SubmitTestDataScreen* s = open();
    testing::settle();
    ASSERT_EQ(f.window->state().current_user, name);
    auto* page = s->findChild<QScrollArea*>();
    // A page widget no wider than the viewport leaves nothing to scroll sideways.
    EXPECT_LE(page->widget()->width(), page->viewport()->width());
    for (QLabel* l : page->widget()->findChildren<QLabel*>()) {
      if (!l->isVisible()) continue;
      // Each label's rectangle is mapped into viewport coordinates, so it can be compared with the
      // viewport's edges.
      const QRect at(l->mapTo(page->viewport(), QPoint(0, 0)), l->size());
      EXPECT_GE(at.left(), 0) << l->text().left(40).toStdString();
      EXPECT_LE(at.right(), page->viewport()->width()) << l->text().left(40).toStdString();
    }
  }
}

}  // namespace
}  // namespace ks

namespace ks {
namespace {

// What each of `count` Tab presses lands on, by the name set on it or else the one Qt
// derives; the first press goes to the window, as on a screen that has no focus yet.
template <class AtStop>
std::vector<std::string> tab_walk(QWidget* window, int count, AtStop at_stop) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    QWidget* at = QApplication::focusWidget();
    // With nothing focused, the key goes to the window, which sends focus to the first stop.
    QTest::keyClick(at ? at : window, Qt::Key_Tab);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    // Called with each stop, which may be null.
    at_stop(focus);
    if (!focus) {
      names.push_back("(none)");
    } else {
      const QString set = focus->accessibleName();
      // An accessible name set on the widget takes precedence; otherwise the name is the one
      // testing::spoken_name derives.
      names.push_back((set.isEmpty() ? testing::spoken_name(focus) : set).toStdString());
    }
  }
  return names;
}

TEST_F(SubmitScreenFixture, TheKeyboardAloneWalksThePageTopToBottomAndSeesEachStop) {
  practise(10.0);
  SubmitTestDataScreen* s = open();
  f.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
  QApplication::processEvents();
  // The walk starts from nothing focused, as after a click outside the page.
  if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();

  std::vector<std::string> expected = {
      "I understand what information will be included in this submission package.",
      "Have you previously had formal typing training?",
      "What type of device are you using to complete this beta test?",
      "What type of keyboard are you using?",
      "Where are you sitting while testing?",
      "Are you using any assistive or adaptive equipment while typing?",
      "If you're comfortable sharing, could you describe the assistive or adaptive equipment "
      "you're using? (Optional)",
      "Would you be interested in helping with future KeyStave testing?",
      "Did anything about the testing setup affect your typing today? (Optional)",
      "Would you use KeyStave again? Why or why not?",
      "Did anything feel confusing, frustrating, or missing?",
      "Anything else you want us to know?"};
  // After the questions come the reward fields, the code, Submit and then the frame's Back and
  // Save Feedback buttons.
  for (const char* name :
       {"I would like to receive a $10 Amazon gift card.", "Name or preferred name: (Optional)",
        "Gift card email: Only required if option to receive gift card is selected.",
        "Beta Access Code", "Submit Test Data", "Back", "Save Feedback"})
    expected.push_back(name);

  auto* page = s->findChild<QScrollArea*>();
  auto in_view = [page](QWidget* stop) {
    // Stops outside the scrolling page, such as the frame's buttons, are not checked.
    if (!stop || !page->widget()->isAncestorOf(stop)) return;
    // Each stop on the page is scrolled into its visible part.
    const QRect seen(stop->mapTo(page->viewport(), QPoint(0, 0)), stop->size());
    EXPECT_TRUE(page->viewport()->rect().contains(seen))
        << testing::spoken_name(stop).toStdString();
  };
  EXPECT_EQ(tab_walk(f.window.get(), static_cast<int>(expected.size()), in_view), expected);
  for (const auto& q : s->questions) {
    QWidget* input = q.choice ? static_cast<QWidget*>(q.choice) : q.text;
    // A screen reader reads each question from the label that is the answer's buddy.
    int buddies = 0;
    // Exactly one label must be the input's buddy and carry the same text as its accessible name.
    for (QLabel* l : s->findChildren<QLabel*>())
      if (l->buddy() == input && l->text() == input->accessibleName()) ++buddies;
    EXPECT_EQ(buddies, 1) << q.key;
    // Every answer of a drop-down fits its box whole once chosen.
    if (q.choice) {
      QStyleOptionComboBox box;
      box.initFrom(q.choice);
      // The width of the combo box's edit field, as the current style lays it out.
      const int room =
          q.choice->style()
              ->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, q.choice)
              .width();
      for (int i = 0; i < q.choice->count(); ++i)
        EXPECT_LE(q.choice->fontMetrics().horizontalAdvance(q.choice->itemText(i)), room)
            << q.choice->itemText(i).toStdString();
    }
    // Free-text answers take no Tab characters: the key moves on.
    if (q.text) {
      EXPECT_FALSE(q.text->toPlainText().contains('\t')) << q.key;
    }
  }

  // Every widget on the screen must be named for assistive tools.
  testing::expect_named(s);

  // Space ticks the acknowledgement and types into the boxes, Down picks an answer.
  s->acknowledge_box->setFocus();
  QTest::keyClick(s->acknowledge_box, Qt::Key_Space);
  EXPECT_TRUE(s->acknowledge_box->isChecked());
  // Down moves from the first answer to the second, index 1.
  QTest::keyClick(s->questions[0].choice, Qt::Key_Down);
  EXPECT_EQ(s->questions[0].choice->currentIndex(), 1);
}

}  // namespace
}  // namespace ks
