/*
 * Builds live rhythm remarks from the keystroke log, throttles which of them reach the status
 * line, and logs each shown remark once per position in the sentence. AppLiveCoach connects these
 * to the running app: it reads the capture's log and the clock, and keeps a LiveCoachingThrottle.
 * start_sentence clears that throttle, so its memory covers one sentence when called on each new
 * one.
 */
#include "flow/rules/live_coaching.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "flow/controller/app_controller.hpp"
#include "flow/texts/colours.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

constexpr std::size_t MIN_LOG_ENTRIES = 8;
constexpr std::size_t RECENT_ENTRIES = 6;
constexpr std::size_t MIN_FLIGHT_TIMES = 6;

void add_flight_time(const KeystrokeEntry& entry, std::vector<double>& out) {
  if (entry.flight_time && std::isfinite(*entry.flight_time)) out.push_back(*entry.flight_time);
}

double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace

std::optional<LiveFeedbackEvent> build_live_feedback_event(
    const std::vector<KeystrokeEntry>& keystroke_log) {
  if (keystroke_log.size() < MIN_LOG_ENTRIES) return std::nullopt;
  std::vector<double> recent, all;
  // The size check above keeps end() - 6 inside the log. Entries without a finite flight time are
  // skipped, so recent may hold fewer than six values.
  for (auto it = keystroke_log.end() - RECENT_ENTRIES; it != keystroke_log.end(); ++it)
    add_flight_time(*it, recent);
  if (recent.empty()) return std::nullopt;
  // The overall mean covers the whole log, recent keys included.
  for (const KeystrokeEntry& entry : keystroke_log) add_flight_time(entry, all);
  if (all.size() < MIN_FLIGHT_TIMES) return std::nullopt;
  const double recent_mean = mean(recent);
  const double overall_mean = mean(all);
  if (overall_mean <= 0) return std::nullopt;
  // With an overall mean of 200, a recent mean above 270 is a slowdown shown at priority 2, a
  // recent mean below 140 is smooth rhythm, and anything between is steady.
  if (recent_mean > 1.35 * overall_mean)
    return LiveFeedbackEvent{"Ease into the next keys. KeyStave is watching your rhythm.",
                             "Rhythm shifted.",
                             "caution",
                             "recent_slowdown",
                             kAmber,
                             2};
  if (recent_mean < 0.7 * overall_mean)
    return LiveFeedbackEvent{"Good rhythm. Keep using the pace that feels comfortable.",
                             "Good rhythm.",
                             "positive",
                             "recent_smooth_rhythm",
                             kSuccessGreen,
                             1};
  return LiveFeedbackEvent{"Steady rhythm. Keep typing naturally.",
                           "Steady rhythm.",
                           "steady",
                           "stable_rhythm",
                           kSkyBlue,
                           0};
}

namespace {

bool refuses(const LiveFeedbackEvent& event, const LiveCoachingThrottle& s, double now) {
  const double elapsed = now - s.last_visible_coaching_time;
  // With the default limits, the same signal or category is refused for 12 seconds and a change of
  // category for 8. A remark below priority 2 is also refused within 5 seconds. A text equal to
  // the last shown one is refused however long ago it showed.
  if (event.signal == s.last_visible_coaching_signal &&
      elapsed < s.live_coaching_same_category_seconds)
    return true;
  if (event.category == s.last_visible_coaching_category &&
      elapsed < s.live_coaching_same_category_seconds)
    return true;
  if (event.category != s.last_visible_coaching_category &&
      elapsed < s.live_coaching_change_seconds)
    return true;
  if (elapsed < s.live_coaching_min_seconds && event.priority < 2) return true;
  return event.text == s.last_visible_coaching_message;
}

}  // namespace

bool should_show_live_feedback_event(const LiveFeedbackEvent& event, LiveCoachingThrottle& s,
                                     double now) {
  if (event.text.empty()) return false;
  // A time of 0 means nothing has shown since the sentence started, so the first non-empty remark
  // skips the throttle and shows at once.
  if (s.last_visible_coaching_time != 0 && refuses(event, s, now)) return false;
  s.last_visible_coaching_message = event.text;
  s.last_visible_coaching_category = event.category;
  s.last_visible_coaching_signal = event.signal;
  s.last_visible_coaching_time = now;
  return true;
}

std::optional<LiveFeedbackEvent> AppLiveCoach::build_live_feedback_event() {
  return ks::build_live_feedback_event(app_.capture().keystroke_log());
}

bool AppLiveCoach::should_show_live_feedback_event(const LiveFeedbackEvent& event) {
  return ks::should_show_live_feedback_event(event, throttle_, app_.clock.now());
}

void AppLiveCoach::log_coaching_message_shown(const std::string& message, const std::string& source,
                                              const std::string& category) {
  if (message.empty()) return;
  const AppState& s = app_.state();
  const std::string& target = s.target_text;
  const std::string typed = app_.typed_text();
  const auto target_length = static_cast<long long>(text_length(target));
  // The position is the typed length capped at the target's length, so typing past the end logs as
  // the end.
  const long long anchor = std::min(static_cast<long long>(text_length(typed)), target_length);
  // The same message at the same position is logged once; the same message after more typing is
  // logged again.
  if (throttle_.last_logged_coaching_message == message &&
      throttle_.last_logged_coaching_anchor == anchor)
    return;
  throttle_.last_logged_coaching_message = message;
  throttle_.last_logged_coaching_anchor = anchor;
  const LessonView* view = app_.lesson_view();
  // The entry records where the remark appeared by splitting the target at that position. The
  // lesson type is empty when no lesson view is attached.
  app_.write_debug_event("coaching_message_shown",
                         {{"message", message},
                          {"source", source},
                          {"category", category},
                          {"current_lesson_id", s.current_lesson_id},
                          {"session_number_estimate", s.session_count + 1},
                          {"target_text", target},
                          {"typed_text_so_far", typed},
                          {"typed_length_at_display", anchor},
                          {"target_length", target_length},
                          {"completed_part", slice(target, 0, anchor)},
                          {"remaining_part", slice_from(target, anchor)},
                          {"lesson_type", view ? view->lesson_type_text() : ""}});
}

// Setting the time back to 0 lets the next sentence's first remark pass
// should_show_live_feedback_event unthrottled.
void LiveCoachingThrottle::start_sentence() {
  last_visible_coaching_time = 0;
  last_visible_coaching_message.clear();
  last_visible_coaching_category.clear();
  last_visible_coaching_signal.clear();
  last_logged_coaching_message.reset();
  last_logged_coaching_anchor.reset();
}

}  // namespace ks
