// "Your KeyStave Plan": today's route step by step beside the plan's focus, stage,
// next and later steps and its note.
#include "flow/texts/practice_plan.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

// Builds the plan screen from one JSON plan. show_gapp_plan_screen asks the controller for today's
// route once. It passes that plan to route_panel, which fills a wide left column with one card per
// numbered route step. It also passes the plan to plan_detail_cards, whose entries become the
// detail cards in the narrower right column. A heading, the user badge and a note sit above the
// two columns, and a Back bar sits below them.
QFrame* route_panel(const Json& plan) {
  QFrame* panel = make_panel({.bg = kPanelBg, .pad_x = 18, .pad_y = 16});
  panel->setObjectName("gapp_route_panel");
  QVBoxLayout* layout = panel_layout(panel);
  add_spaced(layout,
             make_label({.text = "Today's Route",
                         .size = 16,
                         .style = FontStyle::bold,
                         .fg = kSkyBlue,
                         .bg = kPanelBg}),
             {0, 12}, Qt::AlignLeft);
  // Each string from numbered_route_steps gets its own card. If the list is empty, only the
  // heading is left, and the stretch added after the loop keeps it at the top.
  for (const std::string& step : numbered_route_steps(plan)) {
    QFrame* card = make_panel({.bg = kCardBg, .pad_x = 12, .pad_y = 9});
    panel_layout(card)->addWidget(make_label({.text = QString::fromStdString(step),
                                              .size = 10,
                                              .fg = kPrimaryText,
                                              .bg = kCardBg,
                                              .wrap = 560,
                                              .justify = Qt::AlignLeft}),
                                  0, Qt::AlignLeft);
    layout->addWidget(card);
    // The 8-pixel gap follows every card, the last one included, before the stretch.
    layout->addSpacing(px(8));
  }
  layout->addStretch(1);
  return panel;
}

}  // namespace

// Puts a title over a body in one card. Both labels wrap at 280 so the card fits the right-hand
// column, which gets stretch 1 against the route panel's 2.
QFrame* TypingApp::create_gapp_detail_card(const QString& title, const QString& body) {
  QFrame* card = make_panel({.bg = kCardBg, .pad_x = 14, .pad_y = 12});
  QVBoxLayout* layout = panel_layout(card);
  add_spaced(layout,
             make_label({.text = title,
                         .size = 11,
                         .style = FontStyle::bold,
                         .fg = kSkyBlue,
                         .bg = kCardBg,
                         .wrap = 280,
                         .justify = Qt::AlignLeft}),
             {0, 6}, Qt::AlignLeft);
  layout->addWidget(make_label({.text = body,
                                .size = 9,
                                .fg = kSecondaryText,
                                .bg = kCardBg,
                                .wrap = 280,
                                .justify = Qt::AlignLeft}),
                    0, Qt::AlignLeft);
  return card;
}

void TypingApp::show_gapp_plan_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  // This is the plan both columns are built from. It is fetched again each time this method runs,
  // including when the bar's last callback re-enters it.
  const Json plan = controller_->build_today_route();
  screen->addSpacing(px(30));
  add_spaced(
      screen,
      make_label(
          {.text = "Your KeyStave Plan", .size = 28, .style = FontStyle::bold, .fg = kSkyBlue}),
      {0, 8});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "This is KeyStave's current practice route. It is not a ladder, "
                                 "rank, or fixed curriculum. It is a guide that can change as "
                                 "KeyStave learns from your typing.",
                         .size = 11,
                         .fg = kMutedText,
                         .wrap = 760}),
             {14, 16});

  QWidget* content = make_row(kScreenBg);
  // The row's layout is cast to QBoxLayout so that margins and stretch factors can be set. The
  // 70-pixel side margins inset both columns.
  auto* columns = static_cast<QBoxLayout*>(content->layout());
  columns->setContentsMargins(px(70), 0, px(70), 0);
  // Stretch factors 2 and 1 give the route about two thirds of the width left after the 24-pixel
  // gap.
  columns->addWidget(route_panel(plan), 2);
  columns->addSpacing(px(24));
  QWidget* details = make_row(kScreenBg, QBoxLayout::TopToBottom);
  auto* details_layout = static_cast<QBoxLayout*>(details->layout());
  for (const PlanDetail& detail : plan_detail_cards(plan)) {
    details_layout->addWidget(create_gapp_detail_card(QString::fromStdString(detail.title),
                                                      QString::fromStdString(detail.body)));
    details_layout->addSpacing(px(10));
  }
  // The stretch keeps the detail cards packed at the top of their column.
  details_layout->addStretch(1);
  columns->addWidget(details, 1);
  screen->addWidget(content, 1);
  screen->addSpacing(px(14));

  // Back returns to the start screen, and the last callback rebuilds this screen by calling this
  // method again.
  add_bottom_utility_bar(
      screen, [this] { show_start_screen(); }, "Back", true, {}, "Back",
      [this] { show_gapp_plan_screen(); });
}

}  // namespace ks
