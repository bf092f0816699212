/*
 * Runs the Submit Test Data page. The constructor reads the current profile's performance summary,
 * builds a scrolling form (summary, disclosure acknowledgement, questionnaire, gift card details,
 * access code) and gives a background Worker the run_job function. A Submit click checks the form,
 * copies everything the worker needs into a Job on the window's thread and hands it over. run_job
 * then builds the local package and uploads it, posting every status line, console line and
 * progress step back through queued calls. finish closes each run that produced a package,
 * re-enabling the form through set_busy and recording a confirmed submission. Cancel, leaving the
 * screen or closing the window stops the worker through its stop token.
 */
#include "ui/screens/submit_test_data_screen.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <ostream>
#include <streambuf>
#include <utility>

#include "records/profiles.hpp"
#include "records/submission_package.hpp"
#include "records/summary_performance.hpp"
#include "records/summary_profile.hpp"
#include "support/numbers.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"
#include "ui/focus_in_view.hpp"
#include "ui/guarded.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

// One question on the page. key names its answer in the questionnaire JSON. lines is the height of
// a plain text box, or 0 for a drop-down, and only drop-downs use choices.
struct QuestionForm {
  const char* text;
  const char* key;
  int lines;  // 0: a drop-down
  std::vector<const char*> choices;
};

const std::vector<QuestionForm>& question_forms() {
  // The list is built once on first use, and its order is the page's order; build puts the Beta
  // Experience heading before the would_use_again entry.
  static const std::vector<QuestionForm> forms = {
      {"Have you previously had formal typing training?",
       "formal_typing_training",
       0,
       {"Prefer not to answer", "Yes, with an instructor",
        "Yes, with typing software & an instructor", "Yes, with typing software",
        "Some informal practice or experience", "No", "Not sure"}},
      {"What type of device are you using to complete this beta test?",
       "device_type",
       0,
       {"Prefer not to answer", "Desktop computer", "Laptop", "Tablet", "Other"}},
      {"What type of keyboard are you using?",
       "keyboard_type",
       0,
       {"Prefer not to answer", "Built-in laptop keyboard", "External full-size keyboard",
        "External compact keyboard", "Adaptive or specialized keyboard", "Other"}},
      {"Where are you sitting while testing?",
       "seating",
       0,
       {"Prefer not to answer", "Desk", "Table", "Couch or recliner", "Bed",
        "Wheelchair or mobility seating", "Other"}},
      {"Are you using any assistive or adaptive equipment while typing?",
       "assistive_equipment",
       0,
       {"Prefer not to answer", "No", "Yes"}},
      {"If you're comfortable sharing, could you describe the assistive or adaptive equipment "
       "you're using? (Optional)",
       "assistive_equipment_notes",
       3,
       {}},
      {"Would you be interested in helping with future KeyStave testing?",
       "future_testing_interest",
       0,
       {"Prefer not to answer", "Yes, with or without a thank-you reward",
        "Yes, especially if a thank-you reward is offered", "No thanks"}},
      {"Did anything about the testing setup affect your typing today? (Optional)",
       "setup_notes",
       4,
       {}},
      {"Would you use KeyStave again? Why or why not?", "would_use_again", 3, {}},
      {"Did anything feel confusing, frustrating, or missing?",
       "confusing_frustrating_or_missing",
       3,
       {}},
      {"Anything else you want us to know?", "other_feedback", 3, {}},
  };
  return forms;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

// The widest a line naming the profile may be: a long name would otherwise widen the page
// beyond the window, which cannot scroll sideways.
constexpr int kNameLineWidth = 560;

// The text cut in its middle to `width` pixels where it is wider; the start and the end
// of a name tell profiles apart best.
QString elided(const QString& text, const QFont& font, int width) {
  // Example: a name wider than the limit keeps its first and last characters with an ellipsis in
  // the middle.
  return QFontMetrics(font).elidedText(text, Qt::ElideMiddle, width);
}

// The console of the worker thread: each line is handed whole to `post`, which passes it
// to the app's console on the screen's thread, the only one that writes there.
class PostedLines final : public std::streambuf {
 public:
  explicit PostedLines(std::function<void(std::string)> post) : post_(std::move(post)) {}
  // The qualified call avoids virtual dispatch in the destructor and posts any partial line that
  // was never ended with a newline.
  ~PostedLines() override { PostedLines::sync(); }

 protected:
  // With no put area set, every character arrives here. Characters collect in line_ until a
  // newline posts the whole line; EOF is only acknowledged as success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    line_ += traits_type::to_char_type(c);
    if (traits_type::to_char_type(c) == '\n') sync();
    return c;
  }
  int sync() override {
    // std::exchange hands over the text and empties the buffer in one step. A std::flush or
    // std::endl also reaches sync, so a flushed partial line is posted as well.
    if (!line_.empty()) post_(std::exchange(line_, {}));
    return 0;
  }

 private:
  std::function<void(std::string)> post_;
  std::string line_;
};

// A card: kRaisedBg with a 2-pixel kBorder border and 18 by 16 pixels inside.
QVBoxLayout* add_card(QVBoxLayout* parent, int above) {
  auto* card = new QFrame;
  card->setObjectName("card");
  card->setStyleSheet(QString("QFrame#card { background-color: %1; border: 2px solid %2; }")
                          .arg(kRaisedBg, outline_on(kBorder, kRaisedBg)));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(px(18), px(16), px(18), px(16));
  layout->setSpacing(px(6));
  add_spaced(parent, card, {above, 0});
  return layout;
}

// The accessible name is fixed to the text passed here.
QLabel* card_label(const QString& text, int size, FontStyle style, const QString& fg, int wrap) {
  auto* label = make_label({text, size, style, fg, kRaisedBg, wrap, Qt::AlignLeft});
  label->setAccessibleName(text);
  return label;
}

QCheckBox* check_box(const QString& text, const QString& bg) {
  auto* box = new QCheckBox(text);
  box->setFont(ui_font(10, FontStyle::bold));
  // The indicator carries its own colours: the platform's would vanish on the dark card.
  box->setStyleSheet(QString("QCheckBox { color: %1; background-color: %2; }"
                             "QCheckBox:disabled { color: %3; }"
                             "QCheckBox::indicator { width: 13px; height: 13px; "
                             "border: 1px solid %4; background-color: %5; }"
                             "QCheckBox::indicator:checked { background-color: %6; }"
                             "QCheckBox::indicator:disabled { border-color: %7; }")
                         .arg(text_colour_on(kSecondaryText, bg), bg,
                              disabled_text_on(kGreyedOut, bg), outline_on(kMutedText, kCardBg),
                              kCardBg, kSkyBlue, kOutline) +
                     focus_rule("QCheckBox", kSecondaryText));
  box->setAccessibleName(text);
  return box;
}

QLineEdit* entry(int columns, int size, const QString& name) {
  auto* e = new QLineEdit;
  e->setFont(ui_font(size));
  // The 8 extra pixels leave room for the 2 px padding and the border on both sides.
  e->setFixedWidth(columns_width(e->font(), columns) + 8);
  e->setStyleSheet(
      QString("QLineEdit { color: %1; background-color: %2; border: 1px solid %3; padding: 2px; }")
          .arg(text_colour_on(kSecondaryText, kCardBg), kCardBg, outline_on(kBorder, kCardBg)) +
      focus_rule("QLineEdit", kSecondaryText));
  e->setAccessibleName(name);
  return e;
}

}  // namespace

// What the worker needs, copied on the window's thread before it starts.
struct SubmitTestDataScreen::Job {
  std::filesystem::path data_folder;
  std::string user;
  Json profile_stats;
  Json profile_baselines;
  // Clock time read when Submit is pressed, not when the worker starts.
  double now = 0.0;
  // A new uuid4 for every Submit press, so each package gets its own id.
  std::string submission_id;
  SessionStore* sessions = nullptr;  // the app's, which outlives the worker
  SubmissionAnswers answers;
  std::string access_code;  // in memory only, for the two exchanges that carry it
};

SubmitTestDataScreen::SubmitTestDataScreen(TypingApp& app, SubmissionService service,
                                           QWidget* parent)
    : QWidget(parent), app_(app), service_(std::move(service)) {
  // The worker exists before any widget can be clicked. Its callback captures this, which is why
  // the destructor resets it before the screen goes away.
  worker_ = std::make_unique<Worker<Job>>(
      [this](Job& job, const std::stop_token& stop) { run_job(job, stop); });
  // The summary is read once, here, so the minutes and eligibility shown stay fixed while the
  // screen lives.
  summary_ = get_performance_summary_for_profile(app.app().sessions(), app.state().current_user,
                                                 app.app().console());
  minutes_ = summary_.at("total_testing_minutes").get<double>();
  // eligible_ decides the gift card check box's text, default and enabled state, and
  // submit_test_data checks it again.
  eligible_ = minutes_ >= GIFT_CARD_THRESHOLD_MINUTES;
  set_background(this, kScreenBg);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // the page is no Tab stop of its own; its inputs are
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  style_scroll_bar(scroll->verticalScrollBar(), 24);
  auto* page = new QWidget;
  set_background(page, kScreenBg);
  build(page);
  scroll->setWidget(page);
  // As Tab moves through the inputs, the scroll area keeps the focused one in view.
  keep_focus_in_view(scroll);
  outer->addWidget(scroll, 1);
  // Back and Save Feedback stay usable while a submission runs: leaving cancels it.
  app_.add_bottom_utility_bar(
      outer, [app = &app_] { app->show_my_data_screen(); }, "Back", true, {}, "Back",
      [app = &app_] { app->show_submit_test_data_screen(); });
  // Closing the window stops a running upload at once instead of at teardown.
  app_.installEventFilter(this);
}

SubmitTestDataScreen::~SubmitTestDataScreen() {
  // The filter is removed first, so a Close event cannot reach a screen that is being destroyed.
  app_.removeEventFilter(this);
  worker_.reset();  // stops the upload and waits for it
}

bool SubmitTestDataScreen::eventFilter(QObject* watched, QEvent* event) {
  // Cancelling does not consume the event: the base filter's answer is returned, so the window
  // still closes.
  if (watched == &app_ && event->type() == QEvent::Close) worker_->cancel();
  return QWidget::eventFilter(watched, event);
}

void SubmitTestDataScreen::build(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(px(30), px(20), px(30), px(30));
  layout->setSpacing(0);
  // Labels added without an accessible name get their text as one. Other widgets keep the names
  // they were given.
  auto add = [&](QWidget* w, Spacing s, Qt::Alignment a = Qt::AlignHCenter) {
    if (w->accessibleName().isEmpty()) {
      if (auto* label = qobject_cast<QLabel*>(w)) w->setAccessibleName(label->text());
    }
    add_spaced(layout, w, s, a);
  };

  add(make_label({"Submit Test Data", 28, FontStyle::bold, kWhite, kScreenBg}), {0, 6});
  QLabel* badge = app_.add_current_user_badge(layout, kScreenBg);
  // Only the badge's visible text is shortened; the limit keeps a long profile name from widening
  // the page.
  badge->setText(elided(badge->text(), badge->font(), kNameLineWidth));
  add(make_label({"Review your testing summary, optionally answer a few context questions, and "
                  "prepare your local submission package.",
                  13, FontStyle::normal, kMutedText, kScreenBg, 680}),
      {0, 10});
  auto* hint = make_label({"Scroll down to enter your beta access code and submit your test data.",
                           11, FontStyle::bold, kNoticeText, kNoticeBg, 620});
  hint->setStyleSheet(
      QString("QLabel { color: %1; background-color: %2; border: 1px solid %1; padding: 6px; }")
          .arg(text_colour_on(kNoticeText, kNoticeBg), kNoticeBg));
  add(hint, {0, 12});

  // Example: with 6.25 minutes done and a threshold of 10, 3.75 rounds half-even to 3.8. The value
  // is only shown while not yet eligible.
  const std::string remaining =
      format_float(round_half_even(GIFT_CARD_THRESHOLD_MINUTES - minutes_, 1));
  const std::vector<std::string> summary_lines = {
      "TESTING SUMMARY",
      std::string(15, '-'),
      elided(q("Current Profile: " + app_.state().current_user), mono_font(10), kNameLineWidth)
          .toStdString(),
      "Completed Testing Time: " + format_float(round_half_even(minutes_, 1)) + " minutes",
      "Practice Sessions: " + py_str(summary_.at("session_count")),
      "Latest WPM: " + py_str(summary_.at("latest_wpm")),
      "Average WPM: " + py_str(summary_.at("average_wpm")),
      "Total Error Events: " + py_str(summary_.at("total_error_events")),
      eligible_
          ? "Gift card eligibility: Eligible"
          : "Gift card eligibility: Not yet eligible (" + remaining + " more minutes needed.)",
  };
  // The lines are joined into one plain-text label, so characters in a profile name are never read
  // as markup.
  auto* summary = new QLabel(q(join(summary_lines, "\n")));
  summary->setTextFormat(Qt::PlainText);
  summary->setFont(mono_font(10));
  summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  summary->setStyleSheet(
      QString("QLabel { color: %1; background-color: %2; border: 1px solid %3; padding: 10px; }")
          .arg(text_colour_on(kSecondaryText, kCardBg), kCardBg, outline_on(kBorder, kCardBg)));
  add(summary, {0, 14});

  QVBoxLayout* disclosure = add_card(layout, 0);
  disclosure->addWidget(
      card_label("What This Submission Includes", 13, FontStyle::bold, kSkyBlue, 0));
  disclosure->addWidget(card_label(
      "KeyStave records keystrokes only while you type inside its lesson field.\n\n"
      "This submission includes lesson text, the characters typed, corrections, errors and the "
      "timing of individual key presses and releases. It also includes lesson results, adaptive "
      "typing measurements, optional feedback, optional testing-context answers, and gift card "
      "contact information if provided.\n\n"
      "KeyStave does not record typing performed in other programs or elsewhere on your "
      "computer.",
      10, FontStyle::normal, kSecondaryText, 560));
  // submit_test_data refuses to start until this box is checked.
  acknowledge_box = check_box(
      "I understand what information will be included in this submission package.", kRaisedBg);
  disclosure->addWidget(acknowledge_box);
  // inputs_ lists every widget that set_busy disables during a run and enables afterwards.
  inputs_.append(acknowledge_box);

  add(make_label({"Optional Testing Context", 16, FontStyle::bold, kSkyBlue, kScreenBg}), {18, 4});
  add(make_label({"These optional questions help KeyStave understand your testing environment. "
                  "Feel free to skip any of them.",
                  11, FontStyle::normal, kMutedText, kScreenBg, 680}),
      {0, 8});
  QVBoxLayout* questionnaire = add_card(layout, 0);
  for (const QuestionForm& form : question_forms()) {
    if (std::string(form.key) == "would_use_again")
      questionnaire->addWidget(
          card_label("Beta Experience Questions (Optional)", 12, FontStyle::bold, kSkyBlue, 0));
    QLabel* asked = card_label(form.text, 10, FontStyle::bold, kSecondaryText, 560);
    questionnaire->addWidget(asked);
    Question question{form.key};
    if (form.lines == 0) {
      auto* combo = new QComboBox;
      for (const char* choice : form.choices) combo->addItem(choice);
      combo->setFont(ui_font(10));
      // Thirty-four columns, or wider where an answer is longer, so a chosen answer reads whole.
      int columns = 34;
      for (const char* choice : form.choices)
        columns = std::max(columns, static_cast<int>(QString::fromUtf8(choice).size()));
      combo->setFixedWidth(columns_width(combo->font(), columns) + 24);
      combo->setStyleSheet(QString("QComboBox { color: %1; background-color: %2; }"
                                   "QComboBox:hover, QComboBox:focus { background-color: %3; }"
                                   "QComboBox QAbstractItemView { color: %1; "
                                   "background-color: %2; selection-background-color: %3; }")
                               .arg(text_colour_on(kWhite, kHoverBg), kCardBg, kHoverBg) +
                           focus_rule("QComboBox", kWhite));
      combo->setAccessibleName(form.text);
      question.choice = combo;
    } else {
      auto* text = new QPlainTextEdit;
      text->setFont(ui_font(10));
      text->setWordWrapMode(QTextOption::WordWrap);
      text->setTabChangesFocus(true);  // Tab moves on, so the keyboard is never caught here
      text->setFixedWidth(columns_width(text->font(), 58) + 12);
      // A four-line box is four line spacings tall plus 12 px.
      text->setFixedHeight(text->fontMetrics().lineSpacing() * form.lines + 12);
      text->setStyleSheet(QString("QPlainTextEdit { color: %1; background-color: %2; }")
                              .arg(text_colour_on(kSecondaryText, kCardBg), kCardBg) +
                          focus_rule("QPlainTextEdit", kSecondaryText));
      text->setAccessibleName(form.text);
      question.text = text;
    }
    // Each question has exactly one input, either the drop-down or the text box, set just above.
    QWidget* input = question.choice ? static_cast<QWidget*>(question.choice) : question.text;
    // A screen reader on Linux names a drop-down by its current answer and reads the
    // question from the label that is its buddy.
    asked->setBuddy(input);
    questionnaire->addWidget(input, 0, Qt::AlignLeft);
    questionnaire->addSpacing(px(8));
    inputs_.append(input);
    questions.push_back(question);
  }

  add(make_label({"Gift Card Info", 16, FontStyle::bold, kSkyBlue, kScreenBg}), {18, 8});
  QVBoxLayout* gift = add_card(layout, 0);
  gift_card_box = check_box(eligible_ ? "I would like to receive a $10 Amazon gift card."
                                      : "Gift card eligibility unlocks after 10 minutes of "
                                        "completed testing.",
                            kRaisedBg);
  // An eligible tester starts with the box checked; for anyone else it stays unchecked and
  // disabled.
  gift_card_box->setChecked(eligible_);
  gift_card_box->setEnabled(eligible_);
  gift->addWidget(gift_card_box);
  gift->addWidget(card_label(
      "The email field is only required if you are eligible and elect to receive the gift card. "
      "It will be used to send the card or follow up about this test submission.\n\n"
      "Gift card requests must be submitted by August 31, 2026.",
      10, FontStyle::normal, kMutedText, 560));
  gift->addWidget(
      card_label("Name or preferred name: (Optional)", 10, FontStyle::normal, kSecondaryText, 0));
  name_entry = entry(44, 10, "Name or preferred name: (Optional)");
  gift->addWidget(name_entry, 0, Qt::AlignLeft);
  const QString email_text =
      "Gift card email: Only required if option to receive gift card is selected.";
  gift->addWidget(card_label(email_text, 10, FontStyle::normal, kSecondaryText, 560));
  email_entry = entry(44, 10, email_text);
  gift->addWidget(email_entry, 0, Qt::AlignLeft);
  // The gift card box joins inputs_ only when eligible, because set_busy(false) enables every
  // input and would otherwise unlock a box that eligibility keeps disabled.
  if (eligible_) inputs_.append(gift_card_box);
  inputs_.append({name_entry, email_entry});

  add(make_label({"Beta Access Code", 16, FontStyle::bold, kSkyBlue, kScreenBg}), {18, 6});
  access_code_entry = entry(34, 11, "Beta Access Code");
  add(access_code_entry, {0, 12});
  inputs_.append(access_code_entry);

  status_label = make_label({"", 11, FontStyle::italic, kSkyBlue, kScreenBg, 680});
  status_label->setAccessibleName("Submission status");
  add(status_label, {0, 6});
  upload_progress = new QProgressBar;
  // Progress is counted in thousandths, the same scale run_job computes from the bytes sent.
  upload_progress->setRange(0, 1000);
  upload_progress->setTextVisible(false);
  upload_progress->setFixedSize(px(420), px(12));
  upload_progress->setAccessibleName("Upload progress");
  upload_progress->setStyleSheet(QString("QProgressBar { background-color: %1; "
                                         "border: 1px solid %2; }"
                                         "QProgressBar::chunk { background-color: %3; }")
                                     .arg(kCardBg, outline_on(kBorder, kCardBg), kSkyBlue));
  // The bar stays hidden until set_busy(true) shows it at zero.
  upload_progress->hide();
  add(upload_progress, {0, 8});

  submit_button = make_button({"Submit Test Data", 12, FontStyle::bold, kSuccessGreen, kWhite, 22});
  submit_button->setAccessibleName("Submit Test Data");
  app_.tooltips.add_tooltip(submit_button,
                            "Create a local backup and upload your test submission online.");
  connect(submit_button, &QPushButton::clicked, this,
          guarded(submit_button, [this] { submit_test_data(); }));
  add(submit_button, {4, 10});
  cancel_button = make_button({"Cancel", 11, FontStyle::bold, kRaisedBg, kWhite, 14});
  cancel_button->setAccessibleName("Cancel");
  app_.tooltips.add_tooltip(cancel_button,
                            "Stop the upload. The local backup stays for a later submission.");
  connect(cancel_button, &QPushButton::clicked, this,
          guarded(cancel_button, [this] { cancel_submission(); }));
  // Cancel is shown only while a run is busy; set_busy switches it together with Submit.
  cancel_button->hide();
  add(cancel_button, {0, 10});
  layout->addStretch(1);
}

Json SubmitTestDataScreen::collect_questionnaire() const {
  Json answers = Json::object();
  // Every key is present. A drop-down gives its chosen text, including "Prefer not to answer", and
  // a text box gives its trimmed text, which may be empty.
  for (const Question& question : questions)
    answers[question.key] = question.choice ? question.choice->currentText().toStdString()
                                            : strip(question.text->toPlainText().toStdString());
  return answers;
}

void SubmitTestDataScreen::set_status(const std::string& text) {
  set_shown_text(status_label, q(text), "Submission status");
}

void SubmitTestDataScreen::set_busy(bool busy) {
  // Focus is read from the button that is about to be disabled before anything changes. Example:
  // going busy with Submit focused moves the focus to Cancel.
  const bool had_focus = (busy ? submit_button : cancel_button)->hasFocus();
  busy_ = busy;
  for (QWidget* input : inputs_) input->setEnabled(!busy);
  submit_button->setEnabled(!busy);
  cancel_button->setEnabled(busy);
  cancel_button->setVisible(busy);
  // The bar restarts from zero at both the start and the end of a run.
  upload_progress->setValue(0);
  upload_progress->setVisible(busy);
  // The keyboard moves between the two buttons instead of falling off a disabled one.
  if (had_focus) (busy ? cancel_button : submit_button)->setFocus(Qt::OtherFocusReason);
}

void SubmitTestDataScreen::cancel_submission() {
  // Only the first press during a run acts; cancelled_ stays set until the next Submit resets it.
  if (!busy_ || cancelled_) return;
  cancelled_ = true;
  worker_->cancel();  // a second press does nothing more; the button keeps the focus
  set_status("Cancelling...");
}

void SubmitTestDataScreen::submit_test_data() {
  if (busy_) return;
  // The acknowledgement is checked first and the access code second. Nothing on the screen changes
  // until both checks pass.
  if (!acknowledge_box->isChecked()) {
    set_status("Please confirm that you understand what the submission package includes.");
    return;
  }
  Job job;
  job.answers.questionnaire = collect_questionnaire();
  // A checked box counts only for an eligible tester.
  job.answers.wants_gift_card = gift_card_box->isChecked() && eligible_;
  job.answers.reward_name = strip(name_entry->text().toStdString());
  job.answers.reward_email = strip(email_entry->text().toStdString());
  job.access_code = strip(access_code_entry->text().toStdString());
  if (job.access_code.empty()) {
    set_status("Please enter your beta access code.");
    return;
  }
  AppController& controller = app_.app();
  const AppState& state = controller.state();
  job.data_folder = state.data_folder;
  job.user = state.current_user;
  job.profile_stats = state.profile_stats;
  job.profile_baselines = state.profile_baselines;
  job.sessions = &controller.sessions();
  job.now = controller.clock.now();
  job.submission_id = controller.random.uuid4();
  // Reset for each run, so a cancel during an earlier run does not mark this one as cancelled.
  cancelled_ = false;
  set_busy(true);
  worker_->hand_over(std::move(job));  // the previous run has posted its end already
}

// On the worker thread: everything that touches the screen is posted back to it.
void SubmitTestDataScreen::run_job(const Job& job, const std::stop_token& stop) {
  // Queued calls run each action later on the thread that owns this screen, never on the worker.
  auto post = [this](auto action) {
    QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
  };
  auto status = [&](const std::string& text) { post([this, text] { set_status(text); }); };
  // lines and console live only for this call, and the console text reaches the app's console one
  // whole line at a time.
  PostedLines lines([&post, this](std::string line) {
    post([this, line = std::move(line)] { app_.app().console() << line << std::flush; });
  });
  std::ostream console(&lines);
  PackageOutcome outcome;
  try {
    // Counted here, not on the window's thread: kept by the read-ahead, or read now.
    const long long count = count_sessions_for_profile(*job.sessions, job.user, console);
    outcome = create_local_submission_package(
        {job.data_folder, job.user, job.profile_stats, job.profile_baselines,
         [count](const std::string&) { return count; }, job.now, job.submission_id, job.sessions,
         &console},
        job.answers);
  } catch (const std::exception& e) {
    console << "Failed to create submission package: " << e.what() << std::endl;
    // Failures while counting or packaging end as a failed outcome with no package; the cause goes
    // only to the console.
    outcome = {"Failed to create submission package.", std::nullopt};
  }
  status(outcome.status);
  if (!outcome.package) {
    // Without a package, finish is never called: the form is re-enabled and the failure status
    // stays shown.
    post([this] { set_busy(false); });
    return;
  }
  if (stop.stop_requested()) {
    // A stop that arrives after packaging skips the upload, and finish gets a default result
    // together with the local file name.
    post([this, user = job.user, file = outcome.package->file_name] { finish({}, user, file); });
    return;
  }
  SubmissionFlowHooks hooks{status, console};
  // The transfer checks the stop token, so Cancel or a window close interrupts a running upload.
  hooks.transfer.cancelled = [stop] { return stop.stop_requested(); };
  int shown = -1;
  hooks.transfer.upload_progress = [&](std::uint64_t sent, std::uint64_t total) {
    // Example: 512 of 2048 bytes gives 250. Posting only on a change limits the updates to 1001 at
    // most; shown lives until run_online_submission returns.
    const int value = static_cast<int>(sent * 1000 / total);
    if (value == shown) return;
    shown = value;
    post([this, value] { upload_progress->setValue(value); });
  };
  SubmissionFlowResult result;
  try {
    result = run_online_submission(service_, *outcome.package, job.access_code, hooks);
  } catch (const std::exception& e) {
    // After a failed upload, result keeps its default value, and finish below still runs to end
    // the run.
    status(std::string("Online submission failed: ") + e.what());
  }
  // The result and the names are copied into the queued call, because job and outcome die when
  // this function returns.
  post([this, result, user = job.user, file = outcome.package->file_name] {
    finish(result, user, file);
  });
}

void SubmitTestDataScreen::finish(const SubmissionFlowResult& result, const std::string& user,
                                  const std::string& file_name) {
  // The form is re-enabled before any message, whatever the outcome.
  set_busy(false);
  // A cancelled run that still got a confirmation falls through and is recorded as a success.
  if (cancelled_ && !result.confirmed) {
    set_status("Submission cancelled. The local backup " + file_name +
               " stays in your data folder; keystave-data submit can send it later.");
    return;
  }
  // An unconfirmed run that was not cancelled ends quietly, and the last posted status stays on
  // screen.
  if (!result.confirmed) return;
  AppController& controller = app_.app();
  // The submission is recorded for the user who submitted, before the completion dialog is shown.
  controller.record_successful_submission(user, result.submission_id);
  app_.show_info("Submission Complete",
                 format_submission_complete_message(result.submission_id, file_name));
}

}  // namespace ks
