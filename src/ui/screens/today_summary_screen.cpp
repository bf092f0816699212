// "What KeyStave Learned Today": the day's story in a hero card and four cards.
#include <QGridLayout>

#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

// Wrap lengths that fit inside the cards of the compact window, so each label's lines are
// the ones its height was measured for at either window size (a label asked to wrap wider
// than its card got one line's height for two lines).
constexpr int kHeroWrap = 760;
// Two cards of 370 side by side, plus the grid's 16 spacing, come to 756. That keeps a row of
// cards within the hero's 760.
constexpr int kCardWrap = 370;

// Takes the look by value and returns the copy with only its wrap set. Every label on this screen
// can then be built from one literal plus one of the two wrap constants.
LabelLook wrapped(LabelLook look, int width) {
  look.wrap = width;
  return look;
}

}  // namespace

// Only forwards to the app object; it holds no state of its own.
bool TypingApp::has_today_learning_summary() { return app().has_today_learning_summary(); }

// The summary screen passes a null parent, so the card gets its place and owner from the grid it
// is added to.
QFrame* TypingApp::create_today_summary_card(QWidget* parent, const QString& title,
                                             const QString& body) {
  QFrame* card = screen_parts::make_card(kRaisedBg, kBorder, 2, 14);
  card->setParent(parent);
  // The cast relies on make_card having installed a vertical box layout on the card.
  auto* layout = static_cast<QVBoxLayout*>(card->layout());
  // An empty alignment lets the label fill the card's width, while justify keeps its text flush
  // left.
  add_spaced(layout,
             make_label(wrapped({.text = title,
                                 .size = 12,
                                 .style = FontStyle::bold,
                                 .fg = kSkyBlue,
                                 .bg = kRaisedBg,
                                 .justify = Qt::AlignLeft},
                                kCardWrap)),
             {0, 6}, Qt::Alignment());
  add_spaced(layout,
             make_label(wrapped({.text = body,
                                 .size = 10,
                                 .fg = kSecondaryText,
                                 .bg = kRaisedBg,
                                 .justify = Qt::AlignLeft},
                                kCardWrap)),
             {0, 0}, Qt::Alignment());
  // The stretch holds the title and body at the top, so a card beside a taller one in the same row
  // keeps its text aligned with its neighbour's.
  layout->addStretch(1);
  return card;
}

void TypingApp::show_today_learning_summary_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(
      screen,
      make_label({.text = "What KeyStave Learned Today", .size = 28, .style = FontStyle::bold}),
      {30, 4});
  add_current_user_badge(screen);
  // Both the reading path and the full report end the same way: stretch, bottom bar, then naming.
  // Naming runs last so it covers every widget already added.
  const auto finish = [this, screen] {
    screen->addStretch(1);
    add_bottom_utility_bar(
        screen, [this] { show_start_screen(); }, "Back", true, {}, "Back",
        [this] { show_today_learning_summary_screen(); });
    screen_parts::name_by_text(start_frame);
  };
  // Today's facts are folded from the whole history.
  if (add_history_reading_line_while_reading(
          screen, [this] { show_today_learning_summary_screen(); }, Qt::AlignHCenter)) {
    // While history is still being read, only the heading, badge, reading line and bottom bar are
    // shown.
    finish();
    return;
  }
  const Json story = app().build_today_learning_story_data();
  // Every key read through this lambda must hold a string in the story data.
  auto text = [&](const char* key) {
    return QString::fromStdString(story[key].get<std::string>());
  };

  QFrame* hero = screen_parts::make_card(kCardBg, kCyan, 2, 18);
  auto* hero_layout = static_cast<QVBoxLayout*>(hero->layout());
  add_spaced(hero_layout,
             make_label(wrapped({.text = text("headline"),
                                 .size = 18,
                                 .style = FontStyle::bold,
                                 .bg = kCardBg,
                                 .justify = Qt::AlignLeft},
                                kHeroWrap)),
             {0, 6}, Qt::Alignment());
  add_spaced(hero_layout,
             make_label(wrapped({.text = text("subheadline"),
                                 .size = 11,
                                 .fg = kSecondaryText,
                                 .bg = kCardBg,
                                 .justify = Qt::AlignLeft},
                                kHeroWrap)),
             {0, 8}, Qt::Alignment());
  add_spaced(hero_layout,
             make_label(wrapped({.text = text("small_details"),
                                 .size = 9,
                                 .style = FontStyle::italic,
                                 .fg = kMutedText,
                                 .bg = kCardBg,
                                 .justify = Qt::AlignLeft},
                                kHeroWrap)),
             {0, 0}, Qt::Alignment());
  // The hero sits in its own row with 80 px side margins, narrower than the grid's 72, so the card
  // lines up just inside the grid below.
  auto* hero_row = new QHBoxLayout;
  hero_row->setContentsMargins(px(80), 0, px(80), 0);
  hero_row->addWidget(hero);
  screen->addSpacing(px(16));
  screen->addLayout(hero_row);
  screen->addSpacing(px(16));

  auto* grid = new QGridLayout;
  grid->setContentsMargins(px(72), 0, px(72), 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(16);
  // Equal stretch on both columns gives the two cards in a row the same width, whatever their
  // text.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  const char* cards[4][2] = {{"went_well_title", "went_well_body"},
                             {"effort_title", "effort_body"},
                             {"watch_title", "watch_body"},
                             {"next_title", "next_body"}};
  // i / 2 and i % 2 lay the four cards out row by row: 0 goes to (0,0), 1 to (0,1), 2 to (1,0) and
  // 3 to (1,1). Went-well and effort end up on top, watch and next below.
  for (int i = 0; i < 4; ++i)
    grid->addWidget(create_today_summary_card(nullptr, text(cards[i][0]), text(cards[i][1])), i / 2,
                    i % 2);
  screen->addLayout(grid);

  auto* details = make_button(
      {.text = "Show Details", .size = 11, .style = FontStyle::bold, .width_chars = 18});
  connect(details, &QPushButton::clicked, this,
          guarded(details, [this] { show_today_learning_summary_details_screen(); }));
  tooltips.add_tooltip(details, "Open the more detailed beta-style summary report.");
  add_spaced(screen, details, {18, 18});
  finish();
}

}  // namespace ks
