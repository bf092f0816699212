// The beta self-test over a practised profile's data folder: the session file is read
// line by line to count unreadable lines, and the session load goes through the store
// (read from scratch, then kept while the file is unchanged, as on a second visit).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../tests/testing/session_records.hpp"
#include "core/session_record.hpp"
#include "records/beta_self_test.hpp"
#include "records/session_scan_table.hpp"
#include "support/files.hpp"
#include "support/random.hpp"
#include "testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

class QuietEvents final : public ks::EventLog {
 public:
  void write_debug_event(const std::string&, const ks::Json&) override {}
};

// Keeps one temporary folder per record count in a static map, so every benchmark and iteration
// with the same argument shares one session file, built only on first use; seed 42 makes its
// contents the same on each run.
const fs::path& data_folder(int records) {
  static std::map<int, ks::testing::TempDir> folders;
  auto [it, made] = folders.try_emplace(records);
  if (made) {
    ks::SeededRandom random(42);
    std::ofstream out(ks::sessions_file_path(it->second.path()), std::ios::binary);
    // Records with i divisible by 3 go to Guest and the rest to Ana, 45 seconds apart: of 100
    // records, 34 are Guest's and 66 Ana's.
    for (int i = 0; i < records; ++i)
      out << ks::testing::realistic_session_record(random, i % 3 ? "Ana" : "Guest",
                                                   1.7e9 + i * 45.0)
                 .line()
          << '\n';
  }
  // The stream has closed at the end of the block above, so the file is complete before its path
  // is handed out.
  return it->second.path();
}

// With fresh_store the report reads through a store made inside the loop, from nothing; otherwise
// it reads through one store that has already read Ana's sessions before timing starts.
void run(benchmark::State& state, bool fresh_store) {
  const fs::path& folder = data_folder(static_cast<int>(state.range(0)));
  const ks::Json stats = ks::Json::object();
  QuietEvents events;
  ks::FakeClock clock;
  ks::SessionStore kept(ks::sessions_file_path(folder));
  read_session_count(kept, "Ana");
  for (auto _ : state) {
    // This store is built every iteration even when the kept one is used, so its construction is
    // timed in both benchmarks alike.
    ks::SessionStore fresh(ks::sessions_file_path(folder));
    benchmark::DoNotOptimize(
        ks::build_beta_self_test_report({.data_folder = folder,
                                         .current_user = "Ana",
                                         .profile_stats = stats,
                                         .icon_path = "",
                                         .wizard_background_path = "",
                                         .sessions = fresh_store ? fresh : kept,
                                         .event_log = events,
                                         .clock = clock}));
  }
  const auto bytes = ks::file_size_or_zero(ks::sessions_file_path(folder));
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  // Bytes are the whole session file per report, so the rate reads as session-file megabytes per
  // second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_SelfTestFreshStore(benchmark::State& state) { run(state, true); }
void BM_SelfTestKeptStore(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_SelfTestFreshStore)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelfTestKeptStore)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
