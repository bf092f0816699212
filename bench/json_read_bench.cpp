// Reading one realistic session record (about half a megabyte with its pattern
// history): KeyStave's reader against nlohmann's parser, which it replaced.
#include <benchmark/benchmark.h>

#include "../tests/testing/session_records.hpp"
#include "support/json.hpp"
#include "support/random.hpp"

namespace {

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
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_ReadRecordNlohmann(benchmark::State& state) {
  const std::string& line = record_line();
  for (auto _ : state) benchmark::DoNotOptimize(ks::Json::parse(line, nullptr, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

BENCHMARK(BM_ReadRecordKeyStave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordNlohmann)->Unit(benchmark::kMillisecond);

}  // namespace
