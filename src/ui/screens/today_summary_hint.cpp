// The "New Summary Available" popup, offered once per run after a completed lesson.
#include <QHBoxLayout>

#include "flow/views/popup_geometry.hpp"
#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

void TypingApp::show_today_summary_hint_if_needed() {
  // The start screen schedules this shortly after it is built; a typist who has moved
  // on by then keeps the keys, and the hint waits for the next start screen.
  if (shown_frame() != start_frame) return;
  if (!app().take_today_summary_hint()) return;
  auto* popup = new QDialog(this);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setWindowTitle("New Summary Available");
  set_background(popup, kScreenBg);
  ensurePolished();
  const QRect frame = geometry();
  const auto place = parse_geometry(
      get_centered_popup_geometry(460, 250, {frame.x(), frame.y(), frame.width(), frame.height()}));
  popup->setFixedSize(px(460), px(250));
  if (place) popup->move(place->x.value, place->y.value);

  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(px(20), px(16), px(20), px(16));
  layout->setSpacing(0);
  add_spaced(layout,
             make_label({.text = "New summary available", .size = 20, .style = FontStyle::bold}),
             {4, 10});
  add_spaced(layout,
             make_label({.text = "KeyStave has started building today's practice summary.\n\n"
                                 "You can open it from the Start screen.",
                         .size = 11,
                         .fg = kSecondaryText,
                         .wrap = 380}),
             {0, 16});
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* open = make_button({.text = "Open Summary", .bg = kSuccessGreen, .width_chars = 16});
  auto* later = make_button({.text = "Not Now", .bg = kRaisedBg, .width_chars = 12});
  row->addWidget(open);
  row->addSpacing(px(10));
  row->addWidget(later);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(1);
  connect(open, &QPushButton::clicked, this, guarded(open, [this, popup] {
            popup->close();
            show_today_learning_summary_screen();
          }));
  connect(later, &QPushButton::clicked, popup, &QDialog::close);
  screen_parts::name_by_text(popup);
  today_summary_hint = popup;
  popup->setModal(true);
  popup->show();
  popup->raise();
  popup->activateWindow();
  open->setFocus();
}

}  // namespace ks
