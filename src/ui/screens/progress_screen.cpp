// "Your Progress": speed over time, a keyboard heatmap, the pairs and triples to work
// on and the mistakes that come back, for the current profile, with a CSV export.
// The figures come from the session store's kept progress table; this file only draws.
#include <QFileDialog>
#include <QGridLayout>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "records/progress_export.hpp"
#include "records/progress_figures.hpp"
#include "records/session_store.hpp"
#include "support/clock.hpp"
#include "support/files.hpp"
#include "support/numbers.hpp"
#include "ui/guarded.hpp"
#include "ui/key_heatmap.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/speed_chart.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

// Draws the progress screen from two things the session store returns: a ProgressTable of sessions
// and confusions, and the newest pattern history. show_progress_screen lays out one column, capped
// at kContentWidth (scaled by px), holding a speed chart, a heatmap that its measure buttons
// redraw in place, a grid of repeated mistakes, a grid of patterns to work on and a CSV export
// row. The helpers above it make the labels, cells and grids. While the history is still being
// read, a reading line stands in. If the store throws a FileError, a note shows its text. The
// sections are drawn only when a table came back.
constexpr int kContentWidth = 920;

QLabel* heading(const QString& text) {
  return make_label({.text = text, .size = 16, .style = FontStyle::bold, .justify = Qt::AlignLeft});
}

QLabel* note(const QString& text, int wrap = kContentWidth) {
  return make_label(
      {.text = text, .size = 11, .fg = kMutedText, .wrap = wrap, .justify = Qt::AlignLeft});
}

// Header cells are bold sky blue and body cells are normal secondary text. Every cell is
// left-aligned, so the columns line up on their left edges.
QLabel* cell(const QString& text, bool header = false) {
  return make_label({.text = text,
                     .size = 11,
                     .style = header ? FontStyle::bold : FontStyle::normal,
                     .fg = header ? kSkyBlue : kSecondaryText,
                     .justify = Qt::AlignLeft});
}

QString wpm_text(double wpm) { return QString::fromStdString(format_fixed(wpm, 1)) + " WPM"; }

// Takes seconds and shows whole milliseconds: 0.25 becomes "250 ms". A missing estimate shows as
// an em dash.
QString ms_text(const std::optional<double>& seconds) {
  if (!seconds) return "\u2014";
  return QString::fromStdString(format_fixed(*seconds * 1000.0, 0)) + " ms";
}

// Any trend code other than the three known ones reads "not enough data", an empty string
// included.
QString trend_text(const std::string& trend) {
  if (trend == "slower_than_recent") return "slower than recent";
  if (trend == "faster_than_recent") return "faster than recent";
  if (trend == "similar_to_recent") return "about the same";
  return "not enough data";
}

// Underscores in history_confidence become spaces, and the effective sample count is formatted
// with no decimals. Singular or plural is chosen by comparing that formatted text with "1", so the
// choice follows the rounded text and not the raw value.
QString evidence_text(const PatternProgress& p) {
  QString label = QString::fromStdString(p.history_confidence).replace('_', ' ');
  const QString count = QString::fromStdString(format_fixed(p.total_effective_sample_count, 0));
  return label + " (" + count + (count == "1" ? " sample)" : " samples)");
}

// Empty becomes "(nothing)" and a single space becomes "space". Anything else is shown in curly
// quotes.
QString character_text(const std::string& c) {
  if (c.empty()) return "(nothing)";
  if (c == " ") return "space";
  return "\u201c" + QString::fromStdString(c) + "\u201d";
}

// Both sessions and series.points must be non-empty, since back() is read on each. The caller
// checks both first. The average and the clean rate come from the last point, and per_day switches
// the wording between days and sessions.
QString speed_summary(const std::vector<ProgressSession>& sessions, const SpeedSeries& series) {
  const SpeedPoint& last = series.points.back();
  QString text =
      QString::number(sessions.size()) + (sessions.size() == 1 ? " session" : " sessions") +
      "  \u00b7  latest " + wpm_text(sessions.back().wpm) + "  \u00b7  average of the last 10" +
      (series.per_day ? " days: " : " sessions: ") + wpm_text(last.average_wpm) +
      "  \u00b7  clean completions: " + QString::fromStdString(format_fixed(last.clean_rate, 0)) +
      "%";
  if (series.per_day) text += "\nOne point per day: the day's mean speed.";
  return text;
}

// Returns a bare vertical column and hands its layout back through the reference. Margins and
// spacing are zero, so all gaps come from the add_spaced calls.
QWidget* column(QBoxLayout*& layout) {
  auto* widget = new QWidget;
  set_background(widget, kScreenBg);
  layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return widget;
}

void add_left(QBoxLayout* layout, QWidget* widget, Spacing spacing) {
  add_spaced(layout, widget, spacing, Qt::AlignLeft);
}

// Row 0 holds the headers, then there is one row per pattern in the given order. The stretch on
// the empty seventh column takes the spare width, so the six columns keep their natural widths.
QWidget* patterns_grid(const std::vector<PatternProgress>& patterns) {
  auto* grid_widget = new QWidget;
  set_background(grid_widget, kScreenBg);
  auto* grid = new QGridLayout(grid_widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(28);
  grid->setVerticalSpacing(6);
  const QStringList headers = {"Pattern",   "This lesson", "Recent",
                               "Long-term", "Trend",       "Evidence"};
  for (int c = 0; c < headers.size(); ++c) grid->addWidget(cell(headers[c], true), 0, c);
  int row = 1;
  for (const PatternProgress& p : patterns) {
    auto* id = make_label({.text = QString::fromStdString(p.pattern_id),
                           .size = 12,
                           .style = FontStyle::bold,
                           .justify = Qt::AlignLeft,
                           .mono = true});
    grid->addWidget(id, row, 0);
    grid->addWidget(cell(ms_text(p.current_estimate)), row, 1);
    grid->addWidget(cell(ms_text(p.recent_estimate)), row, 2);
    grid->addWidget(cell(ms_text(p.long_term_estimate)), row, 3);
    grid->addWidget(cell(trend_text(p.trend)), row, 4);
    grid->addWidget(cell(evidence_text(p)), row, 5);
    ++row;
  }
  grid->setColumnStretch(6, 1);
  return grid_widget;
}

// Built like patterns_grid, with a header row and two columns, and the stretch on column 2 takes
// the spare width.
QWidget* confusions_grid(const std::vector<ConfusionCount>& confusions) {
  auto* grid_widget = new QWidget;
  set_background(grid_widget, kScreenBg);
  auto* grid = new QGridLayout(grid_widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(6);
  grid->addWidget(cell("Expected \u2192 typed", true), 0, 0);
  grid->addWidget(cell("Times", true), 0, 1);
  int row = 1;
  for (const ConfusionCount& c : confusions) {
    grid->addWidget(cell(character_text(c.expected) + " \u2192 " + character_text(c.typed)), row,
                    0);
    grid->addWidget(cell(QString::number(c.count)), row, 1);
    ++row;
  }
  grid->setColumnStretch(2, 1);
  return grid_widget;
}

// The chosen measure is green with no border, and the others use the raised background with an
// outline.
ButtonLook measure_look(const QString& text, bool chosen) {
  ButtonLook look{.text = text, .size = 10, .bg = chosen ? kSuccessGreen : kRaisedBg};
  if (!chosen) look.border = kOutline;
  return look;
}

// The style sheet of a measure button, chosen or not, to restyle one in place.
QString measure_style(const QString& text, bool chosen) {
  // A throwaway button from make_button is built only to read its style sheet, so restyled buttons
  // match freshly made ones. The unique_ptr deletes it on return.
  const std::unique_ptr<QPushButton> sample(make_button(measure_look(text, chosen)));
  return sample->styleSheet();
}

// "Export CSV..." and the line that says where the rows went.
void add_export_row(TypingApp& window, QBoxLayout* body, const std::string& user) {
  QWidget* export_row = make_row(kScreenBg);
  auto* export_layout = static_cast<QBoxLayout*>(export_row->layout());
  export_layout->setSpacing(px(14));
  auto* export_button =
      make_button({.text = "Export CSV\u2026", .size = 12, .bg = kCyan, .width_chars = 16});
  window.tooltips.add_tooltip(export_button,
                              "Save one row per session (time, sentence, speed, errors) for a "
                              "spreadsheet.");
  // Starts empty and is filled only after a successful export.
  auto* export_status = note("", 560);
  export_status->setObjectName("export_status");
  export_layout->addWidget(export_button);
  export_layout->addWidget(export_status, 1);
  add_left(body, export_row, {10, 22});
  QObject::connect(
      export_button, &QPushButton::clicked, &window,
      guarded(export_button, [&window, user, export_status = QPointer<QLabel>(export_status)] {
        // The suggested path is the data folder joined with export_file_name(user).
        const QString suggested =
            QString::fromStdString((window.state().data_folder / export_file_name(user)).string());
        const QString path = window.ask_save_file_name("Export CSV", suggested);
        // Cancelling the dialog returns an empty path, and nothing is written.
        if (path.isEmpty()) return;
        try {
          // The table is read again at click time, so the file holds the sessions stored then and
          // not those shown on screen.
          const auto sessions = window.app().sessions().progress(user);
          // What an export killed part way left beside this file goes now.
          remove_stale_temporary_files_of(path.toStdString());
          replace_file_atomically(path.toStdString(),
                                  export_sessions(sessions->sessions, ExportFormat::csv));
          if (export_status) {
            export_status->setText("Saved " + QString::number(sessions->sessions.size()) +
                                   " sessions to " + path);
            export_status->setAccessibleName(export_status->text());
          }
        } catch (const FileError& e) {
          window.show_error("Export CSV", "The sessions could not be saved to " +
                                              path.toStdString() + ":\n" + e.what());
        }
      }));
}

}  // namespace

QString TypingApp::ask_save_file_name(const QString& title, const QString& suggested) {
  // The CSV filter comes first, so it is the one selected when the dialog opens.
  return QFileDialog::getSaveFileName(this, title, suggested, "CSV files (*.csv);;All files (*)");
}

void TypingApp::show_progress_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen, make_label({.text = "Your Progress", .size = 28, .style = FontStyle::bold}),
             {34, 12});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "How your speed has changed, which keys and letter patterns "
                                 "slow you down, and which mistakes come back.",
                         .size = 13,
                         .fg = kMutedText,
                         .wrap = 640}),
             {18, 18});
  QBoxLayout* body = nullptr;
  QWidget* content = column(body);
  // px scales the 920 cap along with the rest of the interface.
  content->setMaximumWidth(px(kContentWidth));
  screen->addWidget(content, 0, Qt::AlignHCenter);

  const std::string user = state().current_user;
  std::shared_ptr<const ProgressTable> table;
  std::shared_ptr<const NewestPatternHistory> history;
  // A long history still being read in the background: its progress, then this screen.
  const std::optional<std::string> reading = controller_->history_reading_text();
  if (reading) {
    // The callback reruns this method so the screen can be redrawn.
    add_history_reading_line(body, *reading, [this] { show_progress_screen(); });
  } else {
    try {
      // The table is fetched before the history. If only the history read throws, the table stays
      // set, the sections below still draw, and the patterns section falls back to its "not
      // enough" note.
      table = app().sessions().progress(user);
      history = app().sessions().newest_pattern_history(user);
    } catch (const FileError& e) {
      add_left(body,
               note("Your saved lessons could not be read, so there is nothing to show: " +
                    QString::fromStdString(e.what())),
               {12, 12});
    }
  }

  // There are three outcomes: with no table only the messages above remain, an empty table gets
  // the "no lessons" line, and otherwise every section is built.
  if (table && table->sessions.empty()) {
    add_spaced(body,
               make_label({.text = "No lessons saved for this profile yet. Finish a few "
                                   "sentences and your progress will show here.",
                           .size = 13,
                           .wrap = 640}),
               {30, 30});
  } else if (table) {
    add_left(body, heading("Speed over time"), {6, 6});
    const SpeedSeries series = build_speed_series(table->sessions);
    // Sessions can exist without any point, when none has a time to place on the chart.
    if (series.points.empty()) {
      add_left(body, note("None of these sessions has a time to place on a chart."), {0, 12});
    } else {
      add_left(body, note(speed_summary(table->sessions, series)), {0, 8});
      QWidget* chart = make_speed_chart(series);
      // As wide as the content at the standard scale; narrower where large text leaves
      // the window less room, so the page never scrolls sideways.
      chart->setMinimumWidth(std::min(px(kContentWidth - 40), start_frame->width() - px(60)));
      add_spaced(body, chart, {0, 22});
    }

    QWidget* row = make_row(kScreenBg);
    auto* row_layout = static_cast<QBoxLayout*>(row->layout());
    row_layout->setSpacing(px(36));
    QBoxLayout* keys_layout = nullptr;
    QWidget* keys = column(keys_layout);
    add_left(keys_layout, heading("Keyboard heatmap"), {0, 6});
    QWidget* measure_row = make_row(kScreenBg);
    auto* measures = static_cast<QBoxLayout*>(measure_row->layout());
    measures->setSpacing(px(6));
    add_left(keys_layout, measure_row, {0, 10});
    // The heatmap is swapped inside this holder, so its place in the column stays fixed between
    // redraws.
    auto* holder = new QWidget;
    auto* holder_layout = new QVBoxLayout(holder);
    holder_layout->setContentsMargins(0, 0, 0, 0);
    keys_layout->addWidget(holder, 0, Qt::AlignLeft);
    // The key list is worked out once and copied into show_measure.
    const std::vector<std::string> key_names = heatmap_keys();
    const std::pair<QString, KeyMeasure> choices[] = {{"Time to reach", KeyMeasure::flight},
                                                      {"Hold time", KeyMeasure::dwell},
                                                      {"Error rate", KeyMeasure::error_rate}};
    // The vector is shared so that show_measure, copied into each button's connection, sees
    // buttons pushed after it was made. QPointer lets a deleted button be skipped.
    auto buttons = std::make_shared<std::vector<QPointer<QPushButton>>>();
    // Capturing table by value keeps the progress table alive as long as any button's connection
    // holds a copy of this lambda.
    auto show_measure = [this, table, holder, holder_layout, key_names, buttons,
                         choices](std::size_t chosen) {
      // Takes items off until takeAt returns null, deleting each old widget and then its layout
      // item.
      for (QLayoutItem* item; (item = holder_layout->takeAt(0));) {
        delete item->widget();
        delete item;
      }
      holder_layout->addWidget(
          make_key_heatmap(build_key_heat(*table, choices[chosen].second, key_names),
                           choices[chosen].second, tooltips));
      for (std::size_t i = 0; i < buttons->size(); ++i)
        if (QPushButton* b = (*buttons)[i]) b->setStyleSheet(measure_style(b->text(), i == chosen));
      // The holder is named again because its heatmap widgets are new.
      screen_parts::name_by_text(holder);
    };
    for (std::size_t i = 0; i < std::size(choices); ++i) {
      // Only the first button starts in the chosen look, matching show_measure(0) below.
      auto* button = make_button(measure_look(choices[i].first, i == 0));
      connect(button, &QPushButton::clicked, this,
              guarded(button, [show_measure, i] { show_measure(i); }));
      measures->addWidget(button);
      buttons->push_back(button);
    }
    // The three tooltips follow the order of choices: flight, dwell, then error rate.
    tooltips.add_tooltip((*buttons)[0],
                         "Mean time from the previous key's release to this "
                         "key's press.");
    tooltips.add_tooltip((*buttons)[1], "Mean time each key is held down.");
    tooltips.add_tooltip((*buttons)[2], "How often a mistake began where this key was expected.");
    // Draws the first heatmap once all three buttons are in the shared vector.
    show_measure(0);
    row_layout->addWidget(keys, 0, Qt::AlignTop);

    QBoxLayout* mistakes_layout = nullptr;
    QWidget* mistakes = column(mistakes_layout);
    add_left(mistakes_layout, heading("Mistakes that come back"), {0, 10});
    // An empty result means either nothing was recorded or, per the second note, every mistake
    // happened only once.
    const auto confusions = top_confusions(*table);
    if (confusions.empty()) {
      add_left(mistakes_layout,
               note(table->confusions.empty() ? "No mistakes recorded yet."
                                              : "No mistake has come back yet: each so far was "
                                                "made once.",
                    300),
               {0, 0});
    } else {
      add_left(mistakes_layout, confusions_grid(confusions), {0, 0});
    }
    row_layout->addWidget(mistakes, 1, Qt::AlignTop);
    // Under large text the heat map and the mistakes stand one above the other where the
    // window is too narrow for both.
    if (keys->minimumSizeHint().width() + row_layout->spacing() +
            mistakes->minimumSizeHint().width() >
        start_frame->width() - px(60))
      row_layout->setDirection(QBoxLayout::TopToBottom);
    add_left(body, row, {0, 22});

    add_left(body, heading("Pairs and triples to work on"), {0, 6});
    // Without a pattern history the list is empty and the "not enough" note is shown.
    const auto patterns =
        history ? choose_patterns_to_work_on(*history) : std::vector<PatternProgress>();
    if (patterns.empty()) {
      add_left(body, note("Not enough pattern timings yet. They build up over a few lessons."),
               {0, 12});
    } else {
      QString source =
          "Slowest first, weighed by evidence (a pattern timed only a few times ranks lower "
          "until more timings back it), from the pattern history saved with your latest lesson";
      // The time is added only when the history carries a timestamp.
      if (history->timestamp)
        source += " (" +
                  QString::fromStdString(format_local_time(*history->timestamp, "%Y-%m-%d %H:%M")) +
                  ")";
      source +=
          ". Times are the typical wait before the pattern's last key; evidence says "
          "how many timings back the estimate.";
      add_left(body, note(source), {0, 8});
      add_left(body, patterns_grid(patterns), {0, 12});
    }
  }

  // The export row appears only when there are sessions to export.
  if (table && !table->sessions.empty()) add_export_row(*this, body, user);
  screen->addStretch(1);
  // This Back bar goes into start_frame's own layout and not into screen.
  auto* frame_layout = static_cast<QVBoxLayout*>(start_frame->layout());
  add_bottom_utility_bar(
      frame_layout, [this] { show_start_screen(); }, "Back", true, {}, "Back",
      [this] { show_progress_screen(); });
  // Runs after every widget on the screen has been added.
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
