/*
 * Drives the real AppController with null views, a fake clock and a seeded random source, so a run
 * with the same options repeats exactly. SimulatedTypist advances the clock by flight and dwell
 * times around each key press and release, keeps input_ in step with the view's box, and corrects
 * wrong keys with BackSpace. run_typing_simulation wires the app, optionally runs the baseline
 * check, types the requested sentences, and counts the session lines the run added.
 */
#include "simulation/typing_simulation.hpp"

#include <functional>
#include <ostream>
#include <stdexcept>

#include "core/session_record.hpp"
#include "flow/controller/app_controller.hpp"
#include "flow/services/timers.hpp"
#include "flow/views/null_views.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

constexpr double SPREAD = 0.4;  // flight times vary by up to this share either way
const std::string WRONG_KEYS = "abcdefghijklmnopqrstuvwxyz";

// Space gets the key name "space"; the key code is the first code point of the lower-cased
// character, or 0 for an empty one.
KeyInput key_for(const std::string& ch) {
  const std::u32string lower = decode_utf8(to_lower(ch));
  return {ch == " " ? "space" : ch, ch, lower.empty() ? 0 : static_cast<int>(lower[0])};
}

// The typist types the three prompts, reads the closing screen until the start button
// shows and presses it.
void run_baseline_check(AppController& app, NullLessonView& view, SimulatedTypist& typist,
                        FakeClock& clock, ClockTimers& timers) {
  app.start_baseline_check();
  // Stops early once the app leaves the baseline check.
  for (std::size_t i = 0; i < app.state().baseline_prompts.size() && app.state().baseline_active;
       ++i)
    typist.type_sentence(app.state().target_text);
  // Waits at most ten simulated seconds, running due timers after each, for the button to appear.
  for (int waited = 0; !view.start_adaptive_button && waited < 10; ++waited) {
    clock.advance(1.0);
    timers.run_due();
  }
  if (!view.start_adaptive_button)
    throw std::logic_error("the baseline check showed no start button");
  // A copy keeps the callable alive even if pressing reassigns the view's button.
  const std::function<void()> press = view.start_adaptive_button;
  press();
}

}  // namespace

void SimulatedTypist::type_sentence(const std::string& target) {
  begin_sentence();
  type_characters(target);
  pause_to_read();
}

bool SimulatedTypist::type_characters(const std::string& text) {
  for (const char32_t cp : decode_utf8(text)) {
    const std::string ch = encode_utf8(std::u32string(1, cp));
    if (random_.roll() < profile_.error_rate) {
      press_and_release(wrong_key_for(ch), flight_time(""));
      // An empty box here means the app took the wrong key as the sentence's end and cleared it.
      if (input_.empty()) return false;              // the wrong key filled the sentence
      clock_.advance(0.15 + 0.25 * random_.roll());  // noticing the mistake
      backspace();
    }
    type_key(ch);
  }
  return true;
}

void SimulatedTypist::type_key(const std::string& ch) {
  press_and_release(ch, flight_time(previous_ + ch));
  previous_ = ch;
}

void SimulatedTypist::pause_to_read() { clock_.advance(1.0 + 2.0 * random_.roll()); }

double SimulatedTypist::flight_time(const std::string& pair) {
  // Seconds per character at five characters a word. At 40 wpm the base is 0.3 s, spread to
  // between 0.18 s and 0.42 s by the roll, plus any slow-pair extra.
  const double base = 60.0 / (profile_.wpm * 5.0);
  double flight = base * (1.0 - SPREAD + 2.0 * SPREAD * random_.roll());
  const auto slow = profile_.slow_pairs.find(to_lower(pair));
  if (slow != profile_.slow_pairs.end()) flight += slow->second;
  return flight;
}

double SimulatedTypist::dwell_time() { return 0.06 + 0.06 * random_.roll(); }

std::string SimulatedTypist::wrong_key_for(const std::string& ch) {
  std::string wrong = ch;
  while (wrong == to_lower(ch)) wrong = std::string(1, WRONG_KEYS[random_.index(26)]);
  return wrong;
}

// Waits the flight, presses, mirrors the character into the box, waits the dwell and then
// releases, the order the app's handlers expect.
void SimulatedTypist::press_and_release(const std::string& ch, double flight) {
  const KeyInput key = key_for(ch);
  clock_.advance(flight);
  app_.key_pressed(key);
  input_ += ch;
  clock_.advance(dwell_time());
  app_.check_text(key);
}

void SimulatedTypist::backspace() {
  const KeyInput key{"BackSpace", "\b", 22};
  app_.key_pressed(key);
  const std::u32string text = decode_utf8(input_);
  // Drops the last code point, not the last byte, and leaves an empty box empty.
  input_ = encode_utf8(text.substr(0, text.empty() ? 0 : text.size() - 1));
  clock_.advance(dwell_time());
  app_.check_text(key);
}

SimulationResult run_typing_simulation(const SimulationOptions& options) {
  FakeClock clock(options.start_time);
  SeededRandom random(options.seed);
  NullShellWindow window;
  NullLessonView view;
  DiscardConsole quiet;  // the flow prints a block per key and per sentence
  AppController app(options.data_folder, clock, random, window, DeveloperMode::off, quiet);
  app.load_settings();
  app.attach_lesson_view(view);
  if (app.state().current_user != options.user) app.update_current_user(options.user);
  app.choose_first_sentence();
  app.record_app_started();

  const auto sessions = sessions_file_path(options.data_folder);
  // Counted before typing, so records reports only lines this run added.
  const auto lines_before = file_exists(sessions) ? read_lines(sessions).size() : 0;
  SimulatedTypist typist(app, view.input, clock, random, options.typist);
  ClockTimers timers(clock);
  app.attach_timers(timers);
  if (options.baseline) run_baseline_check(app, view, typist, clock, timers);
  SimulationResult result;
  for (long long i = 0; i < options.sentences; ++i) {
    if (options.stop_requested && options.stop_requested()) break;
    typist.type_sentence(app.state().target_text);
    ++result.sentences;
  }
  // Closing comes before the count, so any record written on close is included.
  app.handle_app_close();
  result.records = static_cast<long long>(read_lines(sessions).size() - lines_before);
  return result;
}

}  // namespace ks
