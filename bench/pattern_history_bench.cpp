// Building the pattern history over session files of 100 and 10,000 realistic records:
// the cost must not grow with the file, since only the newest 50 records are read (and
// kept while the file is unchanged).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/pattern_history.hpp"
#include "records/session_records.hpp"
#include "testing/temp_dir.hpp"
#include "typed_sessions.hpp"

namespace {

using bench::QuietEvents;
using bench::typed_records;
using ks::Json;
namespace fs = std::filesystem;

// A session file of the given length: the typed records, then the last 50 of them (all
// written with a full history) repeated.
fs::path session_file(std::size_t records) {
  static const ks::testing::TempDir scratch;  // the run's own: runs side by side never meet
  const fs::path folder = scratch / std::to_string(records);
  fs::create_directories(folder);
  const auto& lines = typed_records();
  std::ofstream out(ks::sessions_file_path(folder), std::ios::trunc);
  for (std::size_t i = 0; i < records; ++i) out << lines[i < 100 ? i : 50 + i % 50] << '\n';
  return ks::sessions_file_path(folder);
}

void BM_BuildPatternHistory(benchmark::State& state) {
  const fs::path file = session_file(static_cast<std::size_t>(state.range(0)));
  const Json current = ks::loads(typed_records().front())->at("pattern_summary");
  ks::SessionRecords store(file);
  for (auto _ : state) {
    Json history = ks::build_pattern_history_summary(current, *store.pattern_history("Guest"));
    benchmark::DoNotOptimize(history);
  }
  const auto bytes = static_cast<double>(ks::file_size_or_zero(file));
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["record_KB"] = bytes / 1e3 / static_cast<double>(state.range(0));
  fs::remove_all(file.parent_path());
}

BENCHMARK(BM_BuildPatternHistory)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
