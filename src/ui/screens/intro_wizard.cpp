// The five-page introduction on its own light frame. Return and the space bar move
// forward from anywhere in the window while it is shown, except on a focused button,
// which takes them for itself; Escape leaves as "Back to Start" does. The end (or the
// skip link) leads into the lesson screen and the baseline check.
#include "flow/controller/intro_wizard.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <ostream>

#include "ui/guarded.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

constexpr const char* kWizardCardBg = "#F8FDFF";
constexpr const char* kInk = kDeepTeal;

// Builds the secondary button style: pale background with the card's ink colour. It is used for
// the Back buttons, beside the cyan forward button.
QPushButton* soft_button(const QString& text, int width_chars) {
  return make_button(
      {.text = text, .size = 12, .bg = kPaleBlue, .fg = kInk, .width_chars = width_chars});
}

}  // namespace

// begin_wizard runs before the first page is drawn because show_wizard_page reads
// state().wizard_step. Tooltips are hidden first so none stays over the new frame.
void TypingApp::show_intro_wizard() {
  tooltips.hide_tooltip();
  frames_->setCurrentWidget(wizard_frame);
  app().begin_wizard();
  bind_wizard_keys(true);
  show_wizard_page();
}

void TypingApp::bind_wizard_keys(bool bound) {
  // This keeps the filter from being installed twice or removed when it was never installed. Each
  // call then changes state once.
  if (bound == wizard_keys_bound_) return;
  wizard_keys_bound_ = bound;
  if (bound) {
    // A filter on the application object sees the events of every object in the program, which is
    // what makes the keys work anywhere in the window.
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

// The window-wide Return, space and Escape bindings. The page change runs once the key
// event is done, since it destroys the widget the key was sent to.
bool TypingApp::eventFilter(QObject* watched, QEvent* event) {
  if (!wizard_keys_bound_ || event->type() != QEvent::KeyPress) {
    return QMainWindow::eventFilter(watched, event);
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  // Key presses sent to widgets in other top-level windows are passed on untouched.
  if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Escape is checked before the button test, so it leaves even from a focused button. The flag is
  // checked again when the queued call runs, because the wizard may have closed by then.
  if (key == Qt::Key_Escape) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (wizard_keys_bound_) return_to_start();
        },
        Qt::QueuedConnection);
    return true;
  }
  // A focused button keeps Return and space, so pressing them clicks that button rather than
  // moving on twice.
  if (qobject_cast<QAbstractButton*>(widget)) return QMainWindow::eventFilter(watched, event);
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    QMetaObject::invokeMethod(
        this, [this] { next_wizard_page(); }, Qt::QueuedConnection);
    return true;
  }
  if (key == Qt::Key_Space) return handle_wizard_space();
  return QMainWindow::eventFilter(watched, event);
}

bool TypingApp::handle_wizard_space() {
  // Returning false lets the space reach the entry so it can be typed. Everywhere else the space
  // is consumed and turns the page.
  if (name_entry && name_entry->hasFocus()) return false;  // typed into the nickname
  QMetaObject::invokeMethod(
      this, [this] { next_wizard_page(); }, Qt::QueuedConnection);
  return true;
}

void TypingApp::next_wizard_page() {
  if (!wizard_keys_bound_) return;  // a queued key that arrives after the wizard closed
  // The text is sent only when a nickname entry exists. Otherwise the controller receives an empty
  // optional.
  std::optional<std::string> entry_text;
  if (name_entry) entry_text = name_entry->text().toStdString();
  // The built page list is passed so the controller can tell the last page. A finish result ends
  // the wizard instead of drawing a page.
  if (app().next_wizard_page(current_wizard_pages, entry_text) == WizardMove::finish) {
    finish_wizard();
  } else {
    show_wizard_page();
  }
}

void TypingApp::previous_wizard_page() {
  if (app().previous_wizard_page() == WizardMove::show_page) show_wizard_page();
}

void TypingApp::finish_wizard() {
  // The keys are unbound before switching screens so that key presses still queued find the flag
  // false and do nothing. The baseline check starts only after the lesson screen is shown.
  bind_wizard_keys(false);
  show_lesson_screen();
  start_baseline_check();
}

void TypingApp::apply_wizard_background() {
  wizard_bg_image = QPixmap(QString::fromStdString(state().wizard_background_path));
  // If the image fails to load, a flat colour stands in. The failure is logged only the first
  // time, because the flag is never cleared here.
  if (wizard_bg_image.isNull()) {
    set_background(wizard_frame, "#BFEAF5");
    if (!wizard_background_reported_) {
      app().console() << "Could not load wizard background: " << state().wizard_background_path
                      << std::endl;
      wizard_background_reported_ = true;
    }
    return;
  }
  auto* picture = new QLabel;
  picture->setObjectName("wizard_background");
  picture->setAccessibleName("Wizard background");
  picture->setPixmap(wizard_bg_image);
  picture->setAlignment(Qt::AlignCenter);
  // With an Ignored size policy, the picture's size does not push the grid. It fills cell 0,0,
  // where the card is later centred on top of it.
  picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  static_cast<QGridLayout*>(wizard_frame->layout())->addWidget(picture, 0, 0);
}

void TypingApp::show_wizard_page() {
  const QObjectList children = wizard_frame->children();  // a copy: deleting edits the list
  // Deleting the children also deletes the old layout. A widget holds one layout at a time, so
  // this must happen before the new grid is created.
  for (QObject* child : children) delete child;
  auto* grid = new QGridLayout(wizard_frame);
  grid->setContentsMargins(0, 0, 0, 0);
  // The pages are rebuilt for the current user on every draw. at() throws if wizard_step falls
  // outside the list.
  current_wizard_pages = build_wizard_pages(state().current_user);
  const WizardPage& page = current_wizard_pages.at(static_cast<std::size_t>(state().wizard_step));
  apply_wizard_background();

  QFrame* card = make_panel({.bg = kWizardCardBg, .border_width = 0, .pad_x = 40, .pad_y = 30});
  card->setObjectName("wizard_card");
  QVBoxLayout* layout = panel_layout(card);
  add_spaced(layout,
             make_label({.text = "KeyStave",
                         .size = 32,
                         .style = FontStyle::bold,
                         .fg = kInk,
                         .bg = kWizardCardBg}),
             {0, 12});
  add_current_user_badge(layout, kWizardCardBg);
  // wizard_step counts from zero, so step 0 of five pages reads "Step 1 of 5".
  add_spaced(layout,
             make_label({.text = QString("Step %1 of %2")
                                     .arg(state().wizard_step + 1)
                                     .arg(current_wizard_pages.size()),
                         .size = 10,
                         .fg = kGreyTeal,
                         .bg = kWizardCardBg}),
             {0, 18});
  add_spaced(layout,
             make_label({.text = QString::fromStdString(page.title),
                         .size = 22,
                         .style = FontStyle::bold,
                         .fg = kDarkCyan,
                         .bg = kWizardCardBg}),
             {0, 20});
  add_spaced(layout,
             make_label({.text = QString::fromStdString(page.body),
                         .size = 14,
                         .fg = kSlate,
                         .bg = kWizardCardBg,
                         .wrap = 560}),
             {0, 28});
  // Only the page of type "name" gets an entry, prefilled with the saved user name.
  if (page.type == "name") {
    name_entry = make_entry({}, "Nickname");
    name_entry->setText(QString::fromStdString(state().user_name));
    add_spaced(layout, name_entry, {0, 28});
  }

  QWidget* buttons = make_row(kWizardCardBg);
  auto* row = static_cast<QBoxLayout*>(buttons->layout());
  row->setSpacing(px(16));
  QPushButton* first =
      state().wizard_step == 0 ? soft_button("Back to Start", 16) : soft_button("\u2190 Back", 14);
  connect(first, &QPushButton::clicked, this, guarded(first, [this] {
            // The step is read when the button is clicked. On the first page the button leaves to
            // the start screen; on any other page it goes back one page.
            if (state().wizard_step == 0) {
              return_to_start();
            } else {
              previous_wizard_page();
            }
          }));
  auto* forward = make_button(
      {.text = QString::fromStdString(page.button), .size = 12, .bg = kCyan, .width_chars = 18});
  connect(forward, &QPushButton::clicked, this, guarded(forward, [this] { next_wizard_page(); }));
  row->addWidget(first);
  row->addWidget(forward);
  add_spaced(layout, buttons, {10, 12});
  auto* skip = make_button({.text = "Skip for now - you can always return later from the Start "
                                    "Screen",
                            .size = 10,
                            .style = FontStyle::normal,
                            .bg = kWizardCardBg,
                            .fg = kGreyTeal});
  // Skip calls finish_wizard directly, without the controller's page move.
  connect(skip, &QPushButton::clicked, this, guarded(skip, [this] { finish_wizard(); }));
  add_spaced(layout, skip, {4, 0});

  grid->addWidget(card, 0, 0, Qt::AlignCenter);
  // Focus goes to the nickname entry when there is one. Otherwise it goes to the forward button,
  // so Return moves on.
  if (name_entry) {
    name_entry->setFocus();
  } else {
    forward->setFocus();
  }
}

}  // namespace ks
