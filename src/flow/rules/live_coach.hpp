#pragma once
// What the key-release handler asks of live coaching: at most every 0.75 s it asks for a
// remark on the latest keys, lets the coach's throttle decide whether to show it, and
// has it logged when shown. The coaching rules plug in here.
#include <optional>
#include <string>

#include "flow/texts/colours.hpp"

namespace ks {

struct LiveFeedbackEvent {
  std::string text{};
  std::optional<std::string> panel_status{};  // the text when absent
  std::string category = "general";
  std::string signal = "general";
  std::string color = kSkyBlue;
  int priority = 0;
};

class LiveCoach {
 public:
  virtual ~LiveCoach() = default;
  virtual std::optional<LiveFeedbackEvent> build_live_feedback_event() = 0;
  // Remembers the event as the last shown one when it answers true.
  virtual bool should_show_live_feedback_event(const LiveFeedbackEvent& event) = 0;
  virtual void log_coaching_message_shown(const std::string& message, const std::string& source,
                                          const std::string& category) = 0;
  // A new sentence: the next remark may show at once and is logged afresh.
  virtual void start_sentence() {}
};

}  // namespace ks
