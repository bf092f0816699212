#include "ui/lesson_screen.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/announcer.hpp"
#include "ui/guarded.hpp"
#include "ui/style.hpp"
#include "ui/tooltips.hpp"
#include "ui/typing_marks.hpp"

namespace ks {
namespace {

// A two-line, fifty-column text box in the lesson font (Arial 16 unless chosen otherwise).
MarkedTextBox* text_box(const QString& bg, const QString& border) {
  auto* box = new MarkedTextBox;
  box->setFont(lesson_text_font(QString::fromStdString(display_look().lesson_font)));
  box->setAcceptRichText(false);
  box->setLineWrapMode(QTextEdit::WidgetWidth);
  box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->document()->setDocumentMargin(2);
  box->setStyleSheet(
      QString("QTextEdit { color: white; background-color: %1; border: %2; }"
              "QTextEdit:focus { border: %3; }")
          .arg(bg, border, display_look().high_contrast ? focus_border(kWhite) : border));
  const QFontMetrics metrics(box->font());
  const int frame = 2 * box->frameWidth() + 2 * 2 + 2 + (display_look().high_contrast ? 4 : 0);
  box->setFixedSize(columns_width(box->font(), 50) + frame, 2 * metrics.lineSpacing() + frame);
  return box;
}

// UTF-16 offset of each code point of text, plus the end.
std::vector<int> code_point_offsets(const QString& text) {
  std::vector<int> offsets;
  for (int i = 0; i < text.size(); i += text[i].isHighSurrogate() ? 2 : 1) offsets.push_back(i);
  offsets.push_back(static_cast<int>(text.size()));
  return offsets;
}

// A box's text as typed: a no-break space stays what it is (toPlainText would turn it
// into a blank); only the paragraph separator stands for the line break the box holds.
QString box_text(const QTextEdit* box) {
  QString text = box->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QChar::LineFeed);
  return text;
}

QTextCharFormat text_colour(const QString& colour) {
  QTextCharFormat format;
  format.setForeground(QColor(colour));
  format.setUnderlineStyle(QTextCharFormat::NoUnderline);
  return format;
}

// Colours [from, to) of the document as the characters' own format, which Qt draws the
// same whatever touches the range (overlays that meet are not drawn reliably).
void colour_range(QTextCursor& cursor, int from, int to, const QString& colour) {
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.mergeCharFormat(text_colour(colour));
}

// Edits the colours of a whole document in one step: untagged text back to white, then
// the tags. The document's change signals are held while it runs: the layout still
// repaints (it is told directly), but the text box does not report a colour change as
// new text to the accessibility layer, which would make a screen reader read the whole
// sentence again at every key.
class Recolouring {
 public:
  explicit Recolouring(QTextDocument* document) : quiet_(document), cursor_(document) {
    cursor_.beginEditBlock();
    cursor_.select(QTextCursor::Document);
    cursor_.mergeCharFormat(text_colour(kUntagged));
  }
  ~Recolouring() { cursor_.endEditBlock(); }
  Recolouring(const Recolouring&) = delete;
  Recolouring& operator=(const Recolouring&) = delete;

  void colour(int from, int to, const QString& colour) { colour_range(cursor_, from, to, colour); }
  void format(int from, int to, const QTextCharFormat& format) {
    cursor_.setPosition(from);
    cursor_.setPosition(to, QTextCursor::KeepAnchor);
    cursor_.mergeCharFormat(format);
  }

  static constexpr const char* kUntagged = kWhite;

 private:
  QSignalBlocker quiet_;  // released after the edit block has ended
  QTextCursor cursor_;
};

}  // namespace

LessonScreen::LessonScreen(const AppState& state, Tooltips& tooltips, QWidget* parent)
    : QFrame(parent) {
  setObjectName("lesson_frame");
  set_background(this, kScreenBg);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  title_label = make_label({.text = "KeyStave", .size = 20, .style = FontStyle::bold});
  add_spaced(layout, title_label, {10, 10});
  lesson_user_badge =
      make_label({.text = QString::fromStdString("Current User: " + state.current_user),
                  .size = 10,
                  .style = FontStyle::italic,
                  .fg = kSkyBlue});
  add_spaced(layout, lesson_user_badge, {0, 6});
  tooltips.add_tooltip(lesson_user_badge, "Shows which user profile is currently active.");

  lesson_body_frame = new QFrame;
  auto* body = new QBoxLayout(QBoxLayout::LeftToRight, lesson_body_frame);
  body->setContentsMargins(px(20), px(10), px(20), px(10));
  body->setSpacing(px(18));
  main_lesson_area = new QFrame;
  coach_panel = new GuidePanel(state.sound_enabled, state.result_cards_enabled, tooltips);
  body->addWidget(main_lesson_area, 1);
  body->addWidget(coach_panel, 0, Qt::AlignHCenter);
  if (display_look().scale > 1.0) {
    // Larger text may not fit the window: the body scrolls, keeping the keyboard's place
    // in view, and the guide panel moves below the lesson where the row is too narrow.
    auto* page = new QScrollArea;
    page->setObjectName("lesson_page");
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setFocusPolicy(Qt::NoFocus);
    set_background(page->viewport(), kScreenBg);
    set_background(lesson_body_frame, kScreenBg);
    style_scroll_bar(page->verticalScrollBar());
    page->setWidget(lesson_body_frame);
    layout->addWidget(page, 1);
    lesson_page_ = page;
    connect(qApp, &QApplication::focusChanged, this,
            guarded(this, [this] { show_in_page(QApplication::focusWidget()); }));
  } else {
    layout->addWidget(lesson_body_frame, 1);
  }
  build_main_area(state);
  for (QPushButton* button :
       {coach_panel->coach_sound_button, coach_panel->coach_result_card_button,
        coach_panel->coach_feedback_button}) {
    return_keyboard_after(button);
  }
}

// The keyboard stays with the typist: once a panel button has been clicked, the next
// letters go to the input box again. Connect it before the button's command, so a screen
// or box the command opens still takes the focus after it.
void LessonScreen::return_keyboard_after(QAbstractButton* button) {
  connect(button, &QAbstractButton::clicked, input_box, guarded(button, [this] {
            if (isVisible()) input_box->setFocus(Qt::OtherFocusReason);
          }));
}

void LessonScreen::build_main_area(const AppState& state) {
  auto* area = new QVBoxLayout(main_lesson_area);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);

  prompt_box = text_box(kScreenBg, "none");
  prompt_box->setAccessibleDescription("The sentence to type.");
  replace_prompt_text(QString::fromStdString(state.target_text));
  prompt_box->setReadOnly(true);
  prompt_box->setFocusPolicy(Qt::NoFocus);
  prompt_box->setTextInteractionFlags(Qt::NoTextInteraction);
  add_spaced(area, prompt_box, {10, 10});

  input_box = text_box(kRaisedBg, QString("1px solid %1").arg(kBorder));
  input_box->setUndoRedoEnabled(false);
  input_box->setAccessibleName("Type the sentence here");
  input_box->setAccessibleDescription("What you have typed of the sentence above.");
  announcer_ = new Announcer(input_box, this);
  add_spaced(area, input_box, {10, 10});

  keyboard_frame = new OnScreenKeyboard;
  add_spaced(area, keyboard_frame, {10, 10});

  status_label = make_label({.text = "Start typing...", .size = 12, .fg = kSuccessGreen});
  add_spaced(area, status_label, {10, 10});
  detail_label = make_label({.text = "", .size = 10, .fg = kMutedText});
  add_spaced(area, detail_label, {5, 5});
  lesson_type_label = make_label({.text = "Lesson Type: General Practice",
                                  .size = 10,
                                  .style = FontStyle::italic,
                                  .fg = kSkyBlue});
  add_spaced(area, lesson_type_label, {2, 2});
  back_to_start_button = make_button({.text = "Back to Start", .style = FontStyle::normal});
  add_spaced(area, back_to_start_button, {8, 8});
  area->addStretch(1);
  name_widgets();
}

void LessonScreen::name_widgets() {
  const std::pair<QWidget*, const char*> names[] = {
      {title_label, "title_label"},
      {lesson_user_badge, "lesson_user_badge"},
      {lesson_body_frame, "lesson_body_frame"},
      {main_lesson_area, "main_lesson_area"},
      {prompt_box, "prompt_box"},
      {input_box, "input_box"},
      {keyboard_frame, "keyboard_frame"},
      {status_label, "status_label"},
      {detail_label, "detail_label"},
      {lesson_type_label, "lesson_type_label"},
      {back_to_start_button, "back_to_start_button"},
  };
  for (const auto& [widget, name] : names) widget->setObjectName(name);
}

// Side by side while the row holds the lesson area and the panel, else one above the other.
void LessonScreen::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (!lesson_page_) return;
  auto* body = static_cast<QBoxLayout*>(lesson_body_frame->layout());
  const QMargins m = body->contentsMargins();
  const int row = main_lesson_area->minimumSizeHint().width() + body->spacing() +
                  coach_panel->minimumWidth() + m.left() + m.right();
  const int room = lesson_page_->viewport()->width();
  body->setDirection(row <= room ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  coach_panel->set_stacked(row > room);
}

// The focused control in view; for the input box, the sentence above it too, since the
// typist reads one while typing into the other.
void LessonScreen::show_in_page(QWidget* focus) {
  if (!lesson_page_ || !focus || !lesson_body_frame->isAncestorOf(focus)) return;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QWidget* top = focus == input_box ? prompt_box : focus;
  const QRect area(top->mapTo(lesson_body_frame, QPoint(0, 0)),
                   focus->mapTo(lesson_body_frame, QPoint(focus->width(), focus->height())));
  const int margin = px(8);
  lesson_page_->ensureVisible(area.center().x(), area.center().y(), area.width() / 2,
                              area.height() / 2 + margin);
}

bool LessonScreen::lesson_screen_shown() const { return isVisible(); }

bool LessonScreen::input_has_focus() const { return input_box->hasFocus(); }

std::string LessonScreen::input_text() const { return box_text(input_box).toStdString(); }

void LessonScreen::clear_input() {
  input_box->clear();
  input_box->setCurrentCharFormat(text_colour(Recolouring::kUntagged));
}

void LessonScreen::set_input_enabled(bool enabled) { input_box->setEnabled(enabled); }

void LessonScreen::focus_input() {
  if (!input_box->isEnabled() && start_adaptive_button) {
    start_adaptive_button->setFocus();
  } else {
    input_box->setFocus();
  }
}

// The prompt is read out as the sentence it shows.
void LessonScreen::replace_prompt_text(const QString& text) {
  prompt_box->setPlainText(text);
  set_spoken_name(prompt_box, text);
}

void LessonScreen::set_prompt_text(const std::string& text) {
  prompt_tags_.clear();
  replace_prompt_text(QString::fromStdString(text));
  Recolouring{prompt_box->document()};
}

void LessonScreen::show_prompt(const std::string& text, const std::vector<PromptTag>& tags) {
  const QString content = QString::fromStdString(text);
  if (box_text(prompt_box) != content) replace_prompt_text(content);
  prompt_tags_ = tags;
  apply_prompt_tags();
}

// One colour range per run of equal tags.
void LessonScreen::apply_prompt_tags() {
  const std::vector<int> at = code_point_offsets(prompt_box->document()->toRawText());
  const std::size_t count = std::min(prompt_tags_.size(), at.size() - 1);
  Recolouring recolouring(prompt_box->document());
  for (std::size_t start = 0; start < count;) {
    std::size_t end = start + 1;
    while (end < count && prompt_tags_[end] == prompt_tags_[start]) ++end;
    recolouring.colour(at[start], at[end],
                       prompt_tag_colours_[static_cast<int>(prompt_tags_[start])]);
    start = end;
  }
  // The shape of the current position: a box round the last letter tagged current, the
  // one to type next (earlier ones are wrong letters shown in its colour).
  int caret = -1;
  if (display_look().shape_marks) {
    for (std::size_t i = count; i-- > 0;) {
      if (prompt_tags_[i] == PromptTag::current) {
        caret = at[i];
        break;
      }
    }
  }
  static_cast<MarkedTextBox*>(prompt_box)
      ->set_caret_box(caret, QColor(prompt_tag_colours_[static_cast<int>(PromptTag::current)]));
}

// The raw text holds one separator per line break, as the document counts positions.
// The next typed character starts untagged until its release marks it.
void LessonScreen::mark_input(std::size_t from, const std::vector<InputTag>& marks) {
  const std::vector<int> at = code_point_offsets(input_box->document()->toRawText());
  {
    Recolouring recolouring(input_box->document());
    const bool shapes = display_look().shape_marks;
    for (std::size_t i = from; i - from < marks.size() && i + 1 < at.size(); ++i) {
      if (marks[i - from] == InputTag::correct) {
        recolouring.colour(at[i], at[i + 1], kMarkCorrect);
      } else {
        recolouring.format(at[i], at[i + 1], wrong_letter_format(kMarkWrong, shapes));
      }
    }
  }
  input_box->setCurrentCharFormat(text_colour(Recolouring::kUntagged));
}

void LessonScreen::show_keyboard_layout(const KeyboardLayout& layout, bool finger_colours) {
  keyboard_frame->show_layout(layout, finger_colours);
}

void LessonScreen::light_key(const KeyPath& path) { keyboard_frame->light(path); }

void LessonScreen::set_key_hint(const std::string& text) {
  QLabel* hint = coach_panel->coach_key_hint;
  const QString shown = QString::fromStdString(text);
  if (hint->text() == shown && hint->isVisibleTo(coach_panel) == !shown.isEmpty()) return;
  hint->setText(shown);
  hint->setVisible(!shown.isEmpty());
}

// Each flash schedules its own restore, so close flashes may cut each other short.
void LessonScreen::flash_prompt_tag(PromptTag tag, const std::string& colour,
                                    const std::string& normal, int ms) {
  const int index = static_cast<int>(tag);
  prompt_tag_colours_[index] = QString::fromStdString(colour);
  apply_prompt_tags();
  QTimer::singleShot(ms, this,
                     guarded(this, [this, index, restore = QString::fromStdString(normal)] {
                       prompt_tag_colours_[index] = restore;
                       apply_prompt_tags();
                     }));
}

void LessonScreen::set_status(const std::string& text, const std::string& colour) {
  set_shown_text(status_label, QString::fromStdString(text));
  status_colour_ = QString::fromStdString(colour);
  set_label_colours(status_label, status_colour_, kScreenBg);
}

void LessonScreen::set_detail_text(const std::string& text) {
  set_shown_text(detail_label, QString::fromStdString(text));
}

void LessonScreen::set_lesson_type_text(const std::string& text) {
  set_shown_text(lesson_type_label, QString::fromStdString(text));
}

std::string LessonScreen::lesson_type_text() const {
  return lesson_type_label->text().toStdString();
}

void LessonScreen::set_coach_line(CoachLine line, const std::string& text) {
  QLabel* const labels[] = {coach_panel->coach_focus_value, coach_panel->coach_status_value,
                            coach_panel->coach_wpm_value, coach_panel->coach_pattern_value,
                            coach_panel->coach_error_value};
  set_shown_text(labels[static_cast<int>(line)], QString::fromStdString(text));
}

void LessonScreen::set_wpm_title(const std::string& text) {
  set_shown_text(coach_panel->coach_wpm_title, QString::fromStdString(text));
}

void LessonScreen::set_sound_button_text(const std::string& text) {
  coach_panel->coach_sound_button->setText(QString::fromStdString(text));
}

void LessonScreen::set_cards_button_text(const std::string& text) {
  coach_panel->coach_result_card_button->setText(QString::fromStdString(text));
}

void LessonScreen::set_user_badge_text(const std::string& text) {
  set_shown_text(lesson_user_badge, QString::fromStdString(text));
}

// Below the lesson area's content, before its closing stretch, with 8 px above and below.
void LessonScreen::show_start_adaptive_button(std::function<void()> on_press) {
  destroy_start_adaptive_button();
  start_adaptive_command_ = on_press;
  auto* row = new QWidget;
  auto* row_layout = new QVBoxLayout(row);
  row_layout->setContentsMargins(0, px(8), 0, px(8));
  start_adaptive_button = make_button({.text = "Start Adaptive Lessons",
                                       .size = 12,
                                       .style = FontStyle::bold,
                                       .bg = kCyan,
                                       .fg = kWhite});
  start_adaptive_button->setObjectName("start_adaptive_button");
  start_adaptive_button->setAccessibleName("Start Adaptive Lessons");
  row_layout->addWidget(start_adaptive_button, 0, Qt::AlignHCenter);
  auto* area = static_cast<QVBoxLayout*>(main_lesson_area->layout());
  area->insertWidget(area->count() - 1, row);
  start_adaptive_row_ = row;
  connect(start_adaptive_button, &QPushButton::clicked, this,
          guarded(start_adaptive_button, [command = std::move(on_press)] { command(); }));
  QWidget::setTabOrder(back_to_start_button, start_adaptive_button);
  // Space and Return start at once, without a walk of Tabs to the button.
  if (isVisible()) {
    row->show();
    focus_input();
  }
}

void LessonScreen::announce(const std::string& text) {
  announcer_->say(QString::fromStdString(text));
}

// Later, not now: the button may be destroyed from its own click.
void LessonScreen::destroy_start_adaptive_button() {
  if (start_adaptive_row_) {
    start_adaptive_row_->hide();
    start_adaptive_row_->deleteLater();
  }
  start_adaptive_row_ = nullptr;
  start_adaptive_button = nullptr;
  start_adaptive_command_ = nullptr;
}

}  // namespace ks
