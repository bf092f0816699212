#pragma once
// Judgements over a sentence's error events: the correction pressure the typist was
// under and the short summary shown in the guide panel and stored in the record.
#include <string>

#include "support/json.hpp"

namespace ks {

// "low", "medium" or "high".
std::string get_error_pressure(const Json& error_events, bool completed_clean);

// One to four lines joined by line feeds, e.g. "2 error(s) · Medium pressure".
std::string summarize_error_events(const Json& error_events, bool completed_clean);

}  // namespace ks
