// Building the screens over the typist's records in a real window on the offscreen
// platform: My Data, Profile Details, Advanced Stats and today's summary (with its
// details report), over data folders of 100 and 10,000 realistic records (about half
// a megabyte each, all of one day). The clock stands on that day, so every Guest
// record counts for today. Each timed build clears the start frame, reads the files
// through the kept per-file tables and lays the screen out. Before timing, today's
// figures from the kept read are checked against a plain parse of every line.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "../tests/flow/fakes.hpp"
#include "bench_window.hpp"
#include "records/session_records.hpp"
#include "records/summary_performance.hpp"
#include "records/today_summary.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "typed_sessions.hpp"

namespace {

namespace fs = std::filesystem;

// Today's story and report from a parse of every line, nothing kept.
std::string full_read_report(const fs::path& folder, const std::string& today) {
  ks::TodayFacts facts;
  ks::DiscardConsole quiet;
  ks::read_json_lines(ks::sessions_file_path(folder), ks::LineOrder::file_order,
                      {.on_record = [&](ks::Json& record, std::size_t) {
                        if (ks::is_session_of_user_on(record, "Guest", today)) facts.add(record);
                        return true;
                      }});
  return ks::build_today_learning_summary_text(
      "Guest", today, facts, ks::get_performance_summary_for_profile(folder, "Guest", quiet));
}

struct Window : bench::BenchWindow {
  explicit Window(const fs::path& folder)
      : BenchWindow(folder, bench::kRecordsDay, /*wait_for_reads=*/true) {}
};

using Build = void (ks::TypingApp::*)();

void time_screen(benchmark::State& state, Build build) {
  const fs::path& folder =
      bench::data_folder_with_records(static_cast<std::size_t>(state.range(0)));
  Window w(folder);
  (w.window.get()->*build)();  // the first build of a run fills the kept tables
  QApplication::processEvents();
  std::vector<double> wall;
  for (auto _ : state) {
    const bench::Stopwatch watch;
    (w.window.get()->*build)();
    QApplication::processEvents();
    wall.push_back(watch.wall_seconds());
    state.SetIterationTime(wall.back());
  }
  state.counters["median_ms"] = bench::median_ms(wall);
  state.counters["file_MB"] =
      static_cast<double>(ks::file_size_or_zero(ks::sessions_file_path(folder))) / 1e6;
}

void BM_MyData(benchmark::State& s) { time_screen(s, &ks::TypingApp::show_my_data_screen); }
void BM_ProfileDetails(benchmark::State& s) {
  time_screen(s, &ks::TypingApp::show_profile_details_screen);
}
void BM_AdvancedStats(benchmark::State& s) {
  time_screen(s, &ks::TypingApp::show_advanced_stats_screen);
}
void BM_TodaySummary(benchmark::State& s) {
  time_screen(s, &ks::TypingApp::show_today_learning_summary_screen);
}
void BM_TodaySummaryDetails(benchmark::State& s) {
  time_screen(s, &ks::TypingApp::show_today_learning_summary_details_screen);
}

// The first reading of a run: today's facts from a store that keeps nothing yet, the
// session file read whole (at start-up the store's background read does this).
void BM_TodayFactsNothingKept(benchmark::State& state) {
  const fs::path& folder =
      bench::data_folder_with_records(static_cast<std::size_t>(state.range(0)));
  ks::FakeClock clock{bench::kRecordsDay};
  const std::string today = ks::get_today_date_string(clock);
  for (auto _ : state) {
    ks::SessionRecords fresh(ks::sessions_file_path(folder));
    const bench::Stopwatch watch;
    benchmark::DoNotOptimize(fresh.today_facts("Guest", today));
    state.SetIterationTime(watch.wall_seconds());
  }
}

// Not timed: the kept read's report must equal the one from a parse of every line.
void BM_TodayReportMatchesFullRead(benchmark::State& state) {
  const fs::path& folder =
      bench::data_folder_with_records(static_cast<std::size_t>(state.range(0)));
  Window w(folder);
  for (auto _ : state) {
    const std::string kept = w.window->app().build_today_learning_summary_text();
    const std::string today = ks::get_today_date_string(w.clock);
    const std::string full = full_read_report(folder, today);
    if (kept != full) state.SkipWithError("kept read differs from a full read");
    state.counters["sessions_today"] =
        static_cast<double>(w.window->app().today_facts().session_count);
    state.SetIterationTime(1e-3);
  }
}

#define SCREEN_BENCH(name)                                                      \
  BENCHMARK(name)->Arg(100)->Arg(10000)->Iterations(30)->UseManualTime()->Unit( \
      benchmark::kMillisecond)

SCREEN_BENCH(BM_MyData);
SCREEN_BENCH(BM_ProfileDetails);
SCREEN_BENCH(BM_AdvancedStats);
SCREEN_BENCH(BM_TodaySummary);
SCREEN_BENCH(BM_TodaySummaryDetails);
BENCHMARK(BM_TodayFactsNothingKept)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayReportMatchesFullRead)->Arg(100)->Arg(10000)->Iterations(1)->UseManualTime();

}  // namespace
