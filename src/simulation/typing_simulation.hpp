#pragma once
// A simulated typist driving the real lesson flow without a window: each sentence the
// app sets is typed key by key through the press and release handlers on a scripted
// clock, with a chosen speed, slow letter pairs and corrected mistakes. The data files
// come out exactly as the app writes them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "support/clock.hpp"
#include "support/random.hpp"

namespace ks {

class AppController;

struct TypistProfile {
  double wpm = 40;
  double error_rate = 0.03;                  // chance of a wrong key before each character
  std::map<std::string, double> slow_pairs;  // lower-case pair -> extra seconds of flight
};

// Types into the lesson flow as a typist of the given profile would: each key through the
// press and release handlers, the clock moved on by flight and dwell times, wrong keys
// noticed and taken back with BackSpace. `input_box` is the lesson view's input text.
class SimulatedTypist {
 public:
  SimulatedTypist(AppController& app, std::string& input_box, FakeClock& clock, Random& random,
                  TypistProfile profile)
      : app_(app),
        input_(input_box),
        clock_(clock),
        random_(random),
        profile_(std::move(profile)) {}

  // The sentence the app shows, then the pause while the typist reads the next one.
  void type_sentence(const std::string& target);

  // The parts of type_sentence, for callers that time one key on its own.
  void begin_sentence() { previous_.clear(); }
  // Each character, perhaps after a corrected wrong key; false when a wrong key filled
  // the sentence and so completed it.
  bool type_characters(const std::string& text);
  // One key, typed right.
  void type_key(const std::string& ch);
  void pause_to_read();

 private:
  double flight_time(const std::string& pair);
  double dwell_time();
  std::string wrong_key_for(const std::string& ch);
  void press_and_release(const std::string& ch, double flight);
  void backspace();

  AppController& app_;
  std::string& input_;
  FakeClock& clock_;
  Random& random_;
  TypistProfile profile_;
  std::string previous_;  // the character typed before, for slow pairs
};

struct SimulationOptions {
  std::filesystem::path data_folder;
  long long sentences = 20;
  std::string user = "Guest";
  std::uint64_t seed = 1;
  double start_time = 1'700'000'000.0;
  TypistProfile typist;
  // First the baseline check's three prompts, the closing screen waited out and
  // "Start Adaptive Lessons" pressed; then the sentences.
  bool baseline = false;
  // Asked before each sentence; true ends the run early (an interrupted tool).
  std::function<bool()> stop_requested = nullptr;
};

struct SimulationResult {
  long long sentences = 0;  // sentences after the baseline check, if any
  long long records = 0;    // lines added to the session file
};

// Runs the lesson flow for the given number of sentences. The flow's console lines are
// discarded. Throws FileError when a data file cannot be written.
SimulationResult run_typing_simulation(const SimulationOptions& options);

}  // namespace ks
