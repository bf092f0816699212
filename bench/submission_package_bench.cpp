// Writing a submission package for a profile of 100 and of 1,000 realistic session
// records, against copying the same number of bytes from file to file. Peak resident
// memory is reported per run (ru_maxrss: run one size per process to read it alone).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../tests/testing/session_records.hpp"
#include "core/session_record.hpp"
#include "records/session_records.hpp"
#include "records/session_scan_table.hpp"
#include "records/submission_package.hpp"
#include "records/summary_performance.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/random.hpp"
#include "testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Every record belongs to the profile and carries its pattern history and digraphs.
void write_sessions(const fs::path& file, int records) {
  ks::SeededRandom random(7);
  std::vector<ks::testing::RecordParts> pool;
  for (int i = 0; i < 24; ++i)
    pool.push_back(ks::testing::realistic_session_record(random, "Ana", 1.7e9 + i * 40.0));
  std::ofstream out(file, std::ios::binary);
  for (int i = 0; i < records; ++i) {
    ks::testing::RecordParts parts = pool[random.index(pool.size())];
    parts.set("timestamp", 1.7e9 + i * 45.0 + random.roll());
    parts.set("session_duration", 8.0 + random.roll() * 14.0);
    out << parts.line() << '\n';
  }
}

const fs::path& data_folder(int records) {
  static std::map<int, ks::testing::TempDir> folders;
  auto [it, made] = folders.try_emplace(records);
  if (made) write_sessions(ks::sessions_file_path(it->second.path()), records);
  return it->second.path();
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Both sides write a new file: freeing the blocks of the last run's output is the
// file system's cost of deleting a file, not of writing one.
void remove_untimed(benchmark::State& state, const fs::path& file) {
  state.PauseTiming();
  std::error_code ignored;
  fs::remove(file, ignored);
  ::sync();
  state.ResumeTiming();
}

// As the app writes it: through its session store, whose table and counts its start-up
// read has already kept, so the session file is read once, for the package itself.
void BM_CreatePackage(benchmark::State& state) {
  const fs::path& folder = data_folder(static_cast<int>(state.range(0)));
  const ks::Json stats = ks::Json::object();
  ks::DiscardConsole quiet;
  ks::SessionRecords store(ks::sessions_file_path(folder));
  read_ahead_for_completion(store, "Ana", {});
  read_session_table(store);
  const auto count = static_cast<long long>(read_session_count(store, "Ana"));
  std::uintmax_t bytes = 0;
  fs::path last;
  for (auto _ : state) {
    remove_untimed(state, last);
    const auto out = ks::create_local_submission_package(
        {folder, "Ana", stats, stats, [count](const std::string&) { return count; }, 1.7e9,
         "00000000-0000-4000-8000-000000000000", &store, &quiet},
        {});
    if (!out.package) {
      state.SkipWithError("package not written");
      break;
    }
    last = out.package->path;
    bytes = ks::file_size_or_zero(last);
  }
  state.counters["package_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["sessions_MB"] =
      static_cast<double>(ks::file_size_or_zero(ks::sessions_file_path(folder))) / 1e6;
  state.counters["peak_rss_MB"] = peak_rss_mb();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CreatePackage)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Copies as many bytes as the package holds through a buffer, file to file, with the
// same final flush to the disk.
void BM_CopySameBytes(benchmark::State& state) {
  const fs::path& folder = data_folder(static_cast<int>(state.range(0)));
  const fs::path package = folder / "keystave_submission_Ana_copy_source.json";
  if (!ks::file_exists(package)) {
    const ks::Json stats = ks::Json::object();
    ks::DiscardConsole quiet;
    const auto out = ks::create_local_submission_package(
        {folder, "Ana", stats, stats, nullptr, 1.7e9, "00000000-0000-4000-8000-000000000000",
         nullptr, &quiet},
        {});
    fs::rename(out.package->path, package);
  }
  const std::uintmax_t bytes = ks::file_size_or_zero(package);
  for (auto _ : state) {
    remove_untimed(state, folder / "copy.json");
    std::FILE* in = std::fopen(package.c_str(), "rb");
    std::FILE* out = std::fopen((folder / "copy.json").c_str(), "wb");
    std::vector<char> buffer(1 << 20);
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in))
      std::fwrite(buffer.data(), 1, n, out);
    std::fflush(out);
    ::fsync(fileno(out));
    std::fclose(out);
    std::fclose(in);
  }
  state.counters["package_MB"] = static_cast<double>(bytes) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CopySameBytes)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
