#pragma once
// The profile's saved pattern summaries the engine weighs a sentence against, read
// from the end of the session file and kept by the store.
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/pattern_history_items.hpp"

namespace ks {

class SessionStore;
class SessionReading;

// A compact form of the items kept between runs; decode gives nullopt for anything
// else, a summary that does not read back as JSON included.
std::string encode_pattern_history_items(const PatternHistoryItems& items);
std::optional<PatternHistoryItems> decode_pattern_history_items(std::string_view bytes);

// Up to max_sessions items of the profile, newest first. FileError when the file
// exists but cannot be read.
std::shared_ptr<const PatternHistoryItems> read_pattern_history(
    SessionStore& store, const std::string& user, int max_sessions = PATTERN_HISTORY_MAX_SESSIONS,
    std::stop_token stop = {});
// The same reading (max_sessions positive), to be read together with others
// (SessionStore::read_together).
SessionReading pattern_history_reading(const std::string& user,
                                       int max_sessions = PATTERN_HISTORY_MAX_SESSIONS);

}  // namespace ks
