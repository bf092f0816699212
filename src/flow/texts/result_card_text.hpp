#pragma once
// What a lesson result card says: its five measurement lines, the one-line takeaway of
// what the engine concluded, and the completion's coaching note.
#include <string>
#include <vector>

#include "core/typing_statistics.hpp"
#include "support/json.hpp"

namespace ks {

struct ResultCardText {
  std::vector<std::string> lines;  // WPM, typing friction, completion, duration, accuracy
  std::string takeaway;
  std::string insight;  // the coaching note; empty: no note
};

std::string get_result_card_takeaway(bool completed_clean, const std::string& error_pressure,
                                     const std::vector<std::string>& slowest_names);

// The five lines from the session statistics (wpm, optional accuracy) and the duration.
// A value that was not measurable (the integer 0) prints as 0 without decimals.
std::vector<std::string> build_result_card_lines(const SessionStatistics& statistics,
                                                 const std::string& error_pressure,
                                                 bool completed_clean,
                                                 const Json& session_duration);

ResultCardText build_result_card_text(const SessionStatistics& statistics,
                                      const std::string& error_pressure, const std::string& insight,
                                      bool completed_clean, const Json& session_duration,
                                      const std::vector<std::string>& slowest_names);

}  // namespace ks
