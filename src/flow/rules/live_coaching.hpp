#pragma once
// The coaching rules behind the live remarks: a remark from the rhythm of the last few
// keys, a throttle so the status line does not flicker, and one log entry per remark
// and position in the sentence.
#include <optional>
#include <string>
#include <vector>

#include "core/keystroke_capture.hpp"
#include "flow/rules/live_coach.hpp"
#include "support/json.hpp"

namespace ks {

class AppController;

// What live coaching remembers within a sentence: the last remark shown, when and of which
// kind (so the status line does not flicker), and the last remark logged with its
// position. The limits say how long a shown remark holds the line.
struct LiveCoachingThrottle {
  std::string last_visible_coaching_message;
  std::string last_visible_coaching_category;
  std::string last_visible_coaching_signal;
  double last_visible_coaching_time = 0;
  int live_coaching_min_seconds = 5;
  int live_coaching_same_category_seconds = 12;
  int live_coaching_change_seconds = 8;
  std::optional<std::string> last_logged_coaching_message;
  std::optional<long long> last_logged_coaching_anchor;

  // Forgets the shown and the logged remark; the limits stay.
  void start_sentence();
};

// Nullopt until the log has 8 entries with 6 flight times, and recent ones among the 6 newest.
std::optional<LiveFeedbackEvent> build_live_feedback_event(
    const std::vector<KeystrokeEntry>& keystroke_log);

// Decides at `now` and, when the answer is to show, remembers the event as the last shown.
bool should_show_live_feedback_event(const LiveFeedbackEvent& event, LiveCoachingThrottle& throttle,
                                     double now);

class AppLiveCoach final : public LiveCoach {
 public:
  explicit AppLiveCoach(AppController& app) : app_(app) {}
  std::optional<LiveFeedbackEvent> build_live_feedback_event() override;
  bool should_show_live_feedback_event(const LiveFeedbackEvent& event) override;
  // Skips an empty message and a repeat of the last (message, position) pair.
  void log_coaching_message_shown(const std::string& message, const std::string& source = "unknown",
                                  const std::string& category = "live_feedback") override;
  void start_sentence() override { throttle_.start_sentence(); }
  const LiveCoachingThrottle& throttle() const { return throttle_; }

 private:
  AppController& app_;
  LiveCoachingThrottle throttle_;
};

}  // namespace ks
