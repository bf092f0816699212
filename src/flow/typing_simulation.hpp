#pragma once
// A simulated typist driving the real lesson flow without a window: each sentence the
// app sets is typed key by key through the press and release handlers on a scripted
// clock, with a chosen speed, slow letter pairs and corrected mistakes. The data files
// come out exactly as the app writes them.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace ks {

struct TypistProfile {
  double wpm = 40;
  double error_rate = 0.03;                  // chance of a wrong key before each character
  std::map<std::string, double> slow_pairs;  // lower-case pair -> extra seconds of flight
};

struct SimulationOptions {
  std::filesystem::path data_folder;
  long long sentences = 20;
  std::string user = "Guest";
  std::uint64_t seed = 1;
  double start_time = 1'700'000'000.0;
  TypistProfile typist;
};

struct SimulationResult {
  long long sentences = 0;
  long long records = 0;  // lines added to the session file
};

// Runs the lesson flow for the given number of sentences. The flow's console lines are
// discarded. Throws FileError when a data file cannot be written.
SimulationResult run_typing_simulation(const SimulationOptions& options);

}  // namespace ks
