// The first screen of a new installation: what the beta is and what it asks of a tester.
#include "flow/texts/home_texts.hpp"
#include "ui/guarded.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// Unlike most screens, this one adds no user badge and no bottom bar, so the Continue button is
// the only way on from here.
void TypingApp::show_beta_intro_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  screen->addSpacing(px(70));
  add_spaced(
      screen,
      make_label(
          {.text = "Welcome to the KeyStave Beta Test!", .size = 30, .style = FontStyle::bold}),
      {0, 16});
  add_spaced(screen,
             make_label({.text = "Thanks for helping test KeyStave.", .size = 15, .fg = kSkyBlue}),
             {0, 24});

  QFrame* info_box = make_panel({.bg = kRaisedBg, .pad_x = 24, .pad_y = 22});
  info_box->setObjectName("beta_intro_info_box");
  panel_layout(info_box)->addWidget(
      make_label({.text = QString::fromStdString(beta_intro_info_text()),
                  .size = 13,
                  .fg = kSecondaryText,
                  .bg = kRaisedBg,
                  .wrap = 700,
                  .justify = Qt::AlignLeft}));
  add_spaced(screen, info_box, {0, 26});

  auto* next = make_button(
      {.text = "Continue to KeyStave", .size = 13, .bg = kSuccessGreen, .width_chars = 24});
  connect(next, &QPushButton::clicked, this, guarded(next, [this] { continue_to_keystave(); }));
  tooltips.add_tooltip(next, "Continue to the KeyStave start screen.");
  add_spaced(screen, next, {0, 12});
  screen->addStretch(1);
  // Focus is set once the button is in the layout, so the keyboard can continue without a click.
  next->setFocus();
}

// The controller's step runs first, so the start screen is built from whatever state that step
// leaves.
void TypingApp::continue_to_keystave() {
  controller_->continue_to_keystave();
  show_start_screen();
}

}  // namespace ks
