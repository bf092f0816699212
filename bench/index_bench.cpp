// What the index beside the session file buys, over data folders of 100 and 10,000
// realistic records (about half a megabyte each), side by side in one run:
// - BM_ColdStart: a new window (so a new store, nothing kept in memory) over a file
//   whose index is up to date, from construction to its first screen laid out;
// - BM_FirstOpen/<screen>: the first build of a records screen after such a start,
//   once the start-up read-ahead has ended;
// - BM_FirstCompletion and BM_WarmCompletion: the first sentence completed right after
//   start-up (its last key until the record is saved, waiting for the read-ahead when
//   the completion is held for it), against completions later in the same run;
// - BM_IndexBuild: building the index from nothing (the start-up read-ahead and its
//   save, no index beside the file) in a process of its own, so that its peak resident
//   memory is the build's alone: session-file MB/s, the index's size against the file's.
// The clock stands on the records' day, so every Guest record counts for today.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench_lesson.hpp"
#include "bench_window.hpp"
#include "records/session_index.hpp"
#include "records/session_records.hpp"
#include "records/settings.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "typed_sessions.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& folder_of(const benchmark::State& state) {
  return bench::data_folder_with_records(static_cast<std::size_t>(state.range(0)));
}

double file_mb(const fs::path& folder) {
  return static_cast<double>(ks::file_size_or_zero(ks::sessions_file_path(folder))) / 1e6;
}

// The window made and laid out on its first screen: the start screen, as the settings
// written by bring_index_up_to_date ask.
struct Window : bench::BenchWindow {
  explicit Window(const fs::path& folder)
      : BenchWindow(folder, bench::kRecordsDay, /*wait_for_reads=*/false) {}
  bool showing_reading_line() const {
    return window->start_frame->findChild<QLabel*>("history_reading_line") != nullptr;
  }
};

using Build = void (ks::TypingApp::*)();
constexpr Build kScreens[] = {
    &ks::TypingApp::show_progress_screen, &ks::TypingApp::show_today_learning_summary_screen,
    &ks::TypingApp::show_my_data_screen, &ks::TypingApp::show_profile_details_screen};

// Leaves the folder as a run of the app that opened every screen leaves it: the index
// holds every reader's state, folded up to the file's end.
void bring_index_up_to_date(const fs::path& folder) {
  ks::replace_file_atomically(folder / ks::SETTINGS_FILE,
                              R"({"beta_intro_seen": true, "start_here_prompt_seen": true})");
  Window w(folder);
  w.app().wait_for_session_file_reads();
  for (const Build build : kScreens) {
    (w.window.get()->*build)();
    QApplication::processEvents();
  }
  w.app().sessions().save_index();
}

void BM_ColdStart(benchmark::State& state) {
  const fs::path& folder = folder_of(state);
  bring_index_up_to_date(folder);
  std::vector<double> wall;
  int reading_lines = 0;
  for (auto _ : state) {
    const bench::Stopwatch watch;
    auto w = std::make_unique<Window>(folder);
    wall.push_back(watch.wall_seconds());
    state.SetIterationTime(wall.back());
    reading_lines += w->showing_reading_line();
    w->app().wait_for_session_file_reads();
  }
  state.counters["median_ms"] = bench::median_ms(wall);
  state.counters["reading_line_shown"] = reading_lines;
  state.counters["file_MB"] = file_mb(folder);
}

void first_open(benchmark::State& state, Build build) {
  const fs::path& folder = folder_of(state);
  bring_index_up_to_date(folder);
  std::vector<double> wall;
  for (auto _ : state) {
    Window w(folder);
    w.app().wait_for_session_file_reads();
    QApplication::processEvents();  // the start screen's poll, if it showed the reading
    const bench::Stopwatch watch;
    (w.window.get()->*build)();
    QApplication::processEvents();
    wall.push_back(watch.wall_seconds());
    state.SetIterationTime(wall.back());
  }
  state.counters["median_ms"] = bench::median_ms(wall);
  state.counters["file_MB"] = file_mb(folder);
}

void BM_FirstOpen_Progress(benchmark::State& s) { first_open(s, kScreens[0]); }
void BM_FirstOpen_TodaySummary(benchmark::State& s) { first_open(s, kScreens[1]); }
void BM_FirstOpen_MyData(benchmark::State& s) { first_open(s, kScreens[2]); }
void BM_FirstOpen_ProfileDetails(benchmark::State& s) { first_open(s, kScreens[3]); }

using Lesson = bench::BenchLesson;

void BM_FirstCompletion(benchmark::State& state) {
  const fs::path& folder = folder_of(state);
  std::vector<double> wall;
  int held_count = 0;
  for (auto _ : state) {
    {
      // The previous iteration's record is folded into the index, as a run that ends
      // after its read-ahead leaves it.
      Lesson settle(folder);
      settle.app.wait_for_session_file_reads();
      settle.app.sessions().save_index();
    }
    Lesson lesson(folder);
    bool held = false;
    const auto seconds = lesson.complete(lesson.type_all_but_last(), &held);
    if (!seconds) {
      state.SkipWithError("the last key did not complete the sentence");
      return;
    }
    held_count += held;
    wall.push_back(*seconds);
    state.SetIterationTime(*seconds);
    lesson.app.wait_for_session_file_reads();
  }
  state.counters["median_ms"] = bench::median_ms(wall);
  state.counters["held"] = held_count;
  state.counters["file_MB"] = file_mb(folder);
}

void BM_WarmCompletion(benchmark::State& state) {
  const fs::path& folder = folder_of(state);
  Lesson lesson(folder);
  lesson.app.wait_for_session_file_reads();
  lesson.complete(lesson.type_all_but_last());
  std::vector<double> wall;
  for (auto _ : state) {
    const auto seconds = lesson.complete(lesson.type_all_but_last());
    if (!seconds) {
      state.SkipWithError("the last key did not complete the sentence");
      return;
    }
    wall.push_back(*seconds);
    state.SetIterationTime(*seconds);
  }
  state.counters["median_ms"] = bench::median_ms(wall);
  state.counters["file_MB"] = file_mb(folder);
}

// Building the index from nothing, in this process: what the child reports.
struct BuildFigures {
  double seconds = 0, index_bytes = 0, peak_kb = 0, cpu_seconds = 0;
};

BuildFigures build_index(const fs::path& folder) {
  ks::DiscardConsole quiet;
  ks::FakeClock clock{bench::kRecordsDay};
  const bench::Stopwatch watch;
  {
    ks::SessionRecords store(ks::sessions_file_path(folder), ks::WithSessionIndex{quiet});
    store.start_background_read("Guest", ks::get_today_date_string(clock));
    store.wait_for_background_read();
  }
  BuildFigures figures;
  figures.seconds = watch.wall_seconds();
  for (const char* suffix : {"", "-wal", "-journal", "-shm"})
    figures.index_bytes += static_cast<double>(
        ks::file_size_or_zero(folder / (std::string(ks::SESSION_INDEX_FILE_NAME) + suffix)));
  figures.peak_kb = bench::peak_memory_mb() * 1024.0;
  // Every thread's processor time: on a shared machine the wall time says less.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  figures.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return figures;
}

constexpr const char* kBuildChildFlag = "--index-build-child";

void BM_IndexBuild(benchmark::State& state) {
  const fs::path& folder = folder_of(state);
  const fs::path self = fs::read_symlink("/proc/self/exe");
  BuildFigures last;
  for (auto _ : state) {
    fs::remove(folder / ks::SESSION_INDEX_FILE_NAME);
    const std::string command =
        self.string() + " " + kBuildChildFlag + " '" + folder.string() + "'";
    FILE* child = ::popen(command.c_str(), "r");
    if (!child) return state.SkipWithError("could not start the build's process");
    BuildFigures figures;
    const int read = std::fscanf(child, "%lf %lf %lf %lf", &figures.seconds, &figures.index_bytes,
                                 &figures.peak_kb, &figures.cpu_seconds);
    if (::pclose(child) != 0 || read != 4) return state.SkipWithError("the build's process failed");
    state.SetIterationTime(figures.seconds);
    last = figures;
  }
  const double file_bytes = file_mb(folder) * 1e6;
  state.counters["MB_per_s"] = file_bytes / 1e6 / last.seconds;
  state.counters["index_KB"] = last.index_bytes / 1024.0;
  state.counters["index_percent_of_file"] = 100.0 * last.index_bytes / file_bytes;
  state.counters["peak_MB"] = last.peak_kb / 1024.0;
  state.counters["cpu_s"] = last.cpu_seconds;
  state.counters["file_MB"] = file_bytes / 1e6;
}

#define SIZES(name) \
  BENCHMARK(name)->Arg(100)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)

SIZES(BM_IndexBuild)->Iterations(2);
SIZES(BM_ColdStart)->Iterations(10);
SIZES(BM_FirstOpen_Progress)->Iterations(5);
SIZES(BM_FirstOpen_TodaySummary)->Iterations(5);
SIZES(BM_FirstOpen_MyData)->Iterations(5);
SIZES(BM_FirstOpen_ProfileDetails)->Iterations(5);
SIZES(BM_FirstCompletion)->Iterations(5);
SIZES(BM_WarmCompletion)->Iterations(20);

}  // namespace

// The index build runs in a child process of this program, so that its peak memory is
// its own: it prints its seconds, the index's bytes, its peak resident kilobytes and
// its processor seconds (user and system, every thread).
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kBuildChildFlag) == 0) {
    const BuildFigures f = build_index(argv[2]);
    std::printf("%.6f %.0f %.0f %.3f\n", f.seconds, f.index_bytes, f.peak_kb, f.cpu_seconds);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
