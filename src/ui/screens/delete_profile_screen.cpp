// "Delete Selected Profile": typing DELETE unlocks the deletion of the current profile.
#include <QHBoxLayout>

#include "support/text.hpp"
#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// The user's name is copied once, at build time. That copy is shown and is what Confirm deletes,
// even if the current user changes while the screen is open.
void TypingApp::show_delete_profile_confirmation_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  const std::string name = state().current_user;
  add_spaced(screen,
             make_label({.text = "Delete Selected Profile",
                         .size = 28,
                         .style = FontStyle::bold,
                         .fg = kWarningText,
                         .bg = "#1b1111"}),
             {40, 12});
  add_spaced(screen,
             make_label({.text = QString::fromStdString(
                             "You are about to delete this selected profile:\n\n" + name +
                             "\n\nThis will remove it from the profile list and delete its saved "
                             "baseline and profile stats.\n\nRaw session history and feedback log "
                             "files will not be deleted yet."),
                         .size = 13,
                         .fg = kSecondaryText,
                         .wrap = 620}),
             {0, 14});
  add_spaced(screen,
             make_label({.text = "Type DELETE below to unlock the delete button.",
                         .size = 12,
                         .style = FontStyle::bold,
                         .fg = kWarningText}),
             {0, 8});
  QLineEdit* entry = screen_parts::make_line_entry(16, 18, "Type DELETE to confirm");
  entry->setAlignment(Qt::AlignCenter);
  add_spaced(screen, entry, {0, 8});
  QLabel* status = make_label({.size = 11, .style = FontStyle::italic, .fg = kSkyBlue});
  status->setAccessibleName("Status");
  add_spaced(screen, status, {0, 10});
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = make_button({.text = "Cancel", .size = 12, .width_chars = 16});
  auto* confirm =
      make_button({.text = "Confirm Delete Profile", .size = 12, .bg = kDanger, .width_chars = 22});
  // Starts disabled and is unlocked only by the entry's text check below.
  confirm->setEnabled(false);
  row->addWidget(cancel);
  row->addSpacing(px(12));
  row->addWidget(confirm);
  row->addStretch(1);
  screen->addLayout(row);
  connect(cancel, &QPushButton::clicked, this,
          guarded(cancel, [this] { show_user_profile_screen(); }));
  connect(confirm, &QPushButton::clicked, this,
          guarded(confirm, [this, name] { app().perform_delete_current_profile(name); }));
  // Checked on every edit. Surrounding spaces are ignored but case is not, so " DELETE " unlocks
  // the button and "delete" does not. Erasing a letter locks the button again and clears the
  // status.
  connect(entry, &QLineEdit::textChanged, this, [confirm, status](const QString& text) {
    const bool unlocked = strip(text.toStdString()) == "DELETE";
    confirm->setEnabled(unlocked);
    set_shown_text(status, unlocked ? "Delete button unlocked." : "", "Status");
  });
  screen->addSpacing(px(16));
  screen->addStretch(1);
  // Back is labelled Cancel and goes to the profile screen. The fourth argument is the explicit
  // feedback return, so Save Feedback returns to the start screen, not here.
  add_bottom_utility_bar(
      screen, [this] { show_user_profile_screen(); }, "Cancel", true,
      [this] { show_start_screen(); });
  screen_parts::name_by_text(start_frame);
  // Focus goes to the confirmation entry so DELETE can be typed straight away.
  entry->setFocus();
}

}  // namespace ks
