#pragma once
// Session records typed through the real engine, each with the pattern history of
// the ones before it: records of the size a practised profile writes (about half a
// megabyte once 50 earlier records feed the history). Shared by the benchmarks.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/lesson_library.hpp"
#include "core/session_record.hpp"
#include "engine/sentence_analysis.hpp"
#include "engine/sentence_record.hpp"
#include "records/session_records.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "testing/temp_dir.hpp"

namespace bench {

using ks::Json;
namespace fs = std::filesystem;

// A time on the day the generated records are typed (from 1.7e9 on, one a minute), so
// every Guest record counts for today.
constexpr double kRecordsDay = 1.7e9 + 3600.0;

class QuietEvents final : public ks::EventLog {
 public:
  void write_debug_event(const std::string&, const Json&) override {}
};

struct Logs {
  Json keystrokes = Json::array(), digraphs = Json::array();
};

// The logs of a sentence typed cleanly at about 50 WPM with varying flight times.
inline Logs type_sentence(const std::string& text, double start, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> flight_of(0.06, 0.35);
  Logs logs;
  double t = start;
  std::string run;  // letters typed in a row
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string key(1, text[i]);
    const double flight = flight_of(rng);
    const double press = t + flight;
    t = press + 0.09;
    logs.keystrokes.push_back({{"event_type", ks::is_alpha(key) ? "CHARACTER" : "OTHER"},
                               {"index", i},
                               {"key", key},
                               {"press_time", press},
                               {"release_time", t},
                               {"dwell_time", t - press},
                               {"flight_time", i == 0 ? Json(nullptr) : Json(flight)},
                               {"is_correct", true}});
    run = ks::is_alpha(key) ? run + key : "";
    for (std::size_t n : {2u, 3u})
      if (run.size() >= n)
        logs.digraphs.push_back({{"index", i},
                                 {"digraph", run.substr(run.size() - n)},
                                 {"first_key", run.substr(run.size() - n, 1)},
                                 {"second_key", key},
                                 {"flight_time", flight}});
  }
  return logs;
}

// A record as completion writes it, its history read from the file so far.
inline Json complete(const std::string& text, int n, ks::SessionRecords& store,
                     std::mt19937_64& rng) {
  QuietEvents events;
  const Logs logs = type_sentence(text, 1.7e9 + n * 60.0, rng);
  const Json errors = Json::array();
  const auto history = store.pattern_history("Guest");
  return ks::build_sentence_record(
      {.timestamp = 1.7e9 + n * 60.0 + 30,
       .user = "Guest",
       .target_text = text,
       .final_typed_text = text,
       .completed_clean = true,
       .keystrokes = logs.keystrokes,
       .digraphs = logs.digraphs},
      ks::analyse_sentence({logs.keystrokes, logs.digraphs, errors, text}, text, true, *history,
                           events));
}

// 100 records typed through the engine, each with the history of the ones before it;
// made once and shared by both file sizes. Typed in a folder of the run's own, so
// benchmarks run side by side never type into the same file.
inline const std::vector<std::string>& typed_records() {
  static const std::vector<std::string> lines = [] {
    const ks::testing::TempDir scratch;
    const fs::path& folder = scratch.path();
    const ks::LessonLibrary library = ks::build_lesson_library();
    std::mt19937_64 rng(7);
    std::vector<std::string> out;
    {
      ks::SessionRecords store(ks::sessions_file_path(folder));
      for (std::size_t n = 0; n < 100; ++n) {
        const std::string text = library.lesson_items[n % library.lesson_items.size()]["text"];
        const Json record = complete(text, static_cast<int>(n), store, rng);
        store.append(record);
        out.push_back(ks::dumps(record));
      }
    }
    return out;
  }();
  return lines;
}

inline std::string of_other_profile(std::string line) {
  const std::string guest = "\"user\": \"Guest\"";
  line.replace(line.find(guest), guest.size(), "\"user\": \"Ana\"");
  return line;
}

// A data folder whose session file holds `records` typed records: the 100, then the
// last 50 of them (all with a full history) repeated; every tenth is another profile's.
// Made once per size, in the temporary folder, and removed at exit.
inline const fs::path& data_folder_with_records(std::size_t records) {
  static std::map<std::size_t, ks::testing::TempDir> folders;
  auto [it, made] = folders.try_emplace(records);
  const fs::path file = ks::sessions_file_path(it->second.path());
  if (made) {
    const auto& lines = typed_records();
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < records; ++i) {
      const std::string& line = lines[i < 100 ? i : 50 + i % 50];
      out << (i % 10 == 7 ? of_other_profile(line) : line) << '\n';
    }
    out.close();
    // Written back now, so the disk is quiet while the benchmark runs.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fdatasync(fd);
      ::close(fd);
    }
  }
  return it->second.path();
}

// The resident high-water mark, reset by writing 5 to clear_refs.
inline void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
inline double peak_memory_mb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  return 0;
}

// Wall and processor time of a stretch of work.
struct Stopwatch {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = cpu_seconds();

  static double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  double wall_seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  }
  double cpu_seconds_since() const { return cpu_seconds() - cpu; }
};

inline double median_ms(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2] * 1e3;
}

}  // namespace bench
