#pragma once
// The coaching rules behind the live remarks: a remark from the rhythm of the last few
// keys, a throttle so the status line does not flicker, and one log entry per remark
// and position in the sentence.
#include <optional>
#include <string>
#include <vector>

#include "core/keystroke_capture.hpp"
#include "flow/live_coach.hpp"
#include "support/json.hpp"

namespace ks {

class AppController;
struct AppState;

// Nullopt until the log has 8 entries with 6 flight times, and recent ones among the 6 newest.
std::optional<LiveFeedbackEvent> build_live_feedback_event(
    const std::vector<KeystrokeEntry>& keystroke_log);

// Decides at `now` and, when the answer is to show, remembers the event as the last shown.
bool should_show_live_feedback_event(const LiveFeedbackEvent& event, AppState& state, double now);

class AppLiveCoach final : public LiveCoach {
 public:
  explicit AppLiveCoach(AppController& app) : app_(app) {}
  std::optional<LiveFeedbackEvent> build_live_feedback_event() override;
  bool should_show_live_feedback_event(const LiveFeedbackEvent& event) override;
  // Skips an empty message and a repeat of the last (message, position) pair.
  void log_coaching_message_shown(const std::string& message, const std::string& source = "unknown",
                                  const std::string& category = "live_feedback") override;

 private:
  AppController& app_;
};

}  // namespace ks
