// Reading one realistic session record (about half a megabyte with its pattern
// history): KeyStave's reader against nlohmann's parser, which it replaced; and
// pretty-printing it for a submission package, by moving bytes against parsing and
// printing.
#include <benchmark/benchmark.h>

#include "../tests/testing/session_records.hpp"
#include "support/json.hpp"
#include "support/json_reindent.hpp"
#include "support/random.hpp"

namespace {

// Built once with seed 42, so all four benchmarks and every run read the same line.
const std::string& record_line() {
  static const std::string line = [] {
    ks::SeededRandom random(42);
    return ks::testing::realistic_session_record(random, "Ana", 1.7e9).line();
  }();
  return line;
}

void BM_ReadRecordKeyStave(benchmark::State& state) {
  const std::string& line = record_line();
  for (auto _ : state) benchmark::DoNotOptimize(ks::loads(line));
  // Counting the line's bytes gives a rate directly comparable with the nlohmann benchmark below.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_ReadRecordNlohmann(benchmark::State& state) {
  const std::string& line = record_line();
  // No callback and exceptions off: a malformed line yields a discarded value rather than
  // throwing, so both readers return without unwinding.
  for (auto _ : state) benchmark::DoNotOptimize(ks::Json::parse(line, nullptr, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_ReindentRecord(benchmark::State& state) {
  const std::string& line = record_line();
  std::string out;
  for (auto _ : state) {
    // The output buffer is reused, so iterations time the work on the bytes rather than a new
    // string each time.
    out.clear();
    // A false return means the line was declined; the run is marked failed rather than timing an
    // empty output.
    if (!ks::reindent_compact_json(out, line, 2, 2)) state.SkipWithError("line declined");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_ParseAndPrintRecord(benchmark::State& state) {
  const std::string& line = record_line();
  std::string out;
  for (auto _ : state) {
    out.clear();
    // Same indent arguments as the reindent above, so the two print paths are set side by side.
    ks::append_indented(out, *ks::loads(line), 2, 2);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

// Reads are reported in milliseconds, printing in microseconds.
BENCHMARK(BM_ReadRecordKeyStave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReindentRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAndPrintRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
