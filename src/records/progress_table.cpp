/*
 * Folds one profile's session records, one JSON line at a time, into a ProgressTable. add turns
 * each record into a session row, counts the target text's characters per key, and hands
 * keystrokes and error events to two private helpers that fill the per-key sums and the confusion
 * list. encode and decode turn the table into bytes and back for the session store: sessions
 * first, then keys sorted by byte order, then confusions in first-seen order. progress_fold binds
 * add to one user's lines. read_progress and progress_reading give that fold to the store under
 * kProgressReader.
 */
#include "records/progress_table.hpp"

#include <algorithm>
#include <cmath>

#include "records/session_store.hpp"
#include "records/summary_tally.hpp"
#include "support/byte_codec.hpp"
#include "support/json_line_scan.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Returns a pointer into the object's own string, so nothing is copied and the pointer lives only
// as long as the object; it is null when the key is absent or not a string.
const std::string* text_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Absent, non-numeric, NaN and infinite values all give nullopt, so sums built from these values
// never turn NaN.
std::optional<double> finite_number(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The heatmap's key for a logged character: one code point, lower-cased.
std::optional<std::string> key_of(const std::string& character) {
  // Strings of more or fewer than one code point, such as "" or a key name, give nullopt, so they
  // never get a row in keys; "A" and "a" both give "a".
  if (text_length(character) != 1) return std::nullopt;
  return to_lower(character);
}

}  // namespace

// Rejects any value whose magnitude reaches 1e11, as well as non-finite ones; 1.7e9 passes, while
// 2e11 and -2e11 give nullopt.
std::optional<double> time_stamp_of(const Json& record) {
  const auto t = finite_number(record, "timestamp");
  // Beyond this a time stamp is no date a calendar can show (nor a time_t converts).
  constexpr double kFarest = 1e11;
  return t && std::abs(*t) < kFarest ? t : std::nullopt;
}

// progress_fold builds the record that add sees from these top-level fields of each scanned line.
const std::string_view PROGRESS_RECORD_FIELDS[10] = {
    "timestamp",    "user",           "target_text",      "final_typed_text", "completed_clean",
    "error_events", "error_pressure", "session_duration", "session_quality",  "keystrokes"};

// A non-object adds nothing, not even a session row.
void ProgressTable::add(const Json& record) {
  if (!record.is_object()) return;
  ProgressSession session;
  session.timestamp = time_stamp_of(record);
  if (const auto* target = text_of(record, "target_text")) session.target_text = *target;
  if (const auto* typed = text_of(record, "final_typed_text"))
    session.typed_length = text_length(*typed);
  // Words per minute, error count, duration and clean completion all come from the shared
  // SessionFacts helpers rather than being read here.
  const SessionFacts facts = session_facts_from_record(record);
  session.wpm = session_wpm(facts.figures);
  session.errors = facts.figures.error_event_count;
  session.duration = facts.figures.duration;
  session.completed_clean = facts.figures.completed_clean;
  if (const auto* pressure = text_of(record, "error_pressure")) session.pressure = *pressure;
  if (const auto it = record.find("session_quality"); it != record.end() && it->is_object())
    if (const auto* quality = text_of(*it, "quality")) session.quality = *quality;

  // Every code point of the target counts toward expected under its lower-cased key, so a key can
  // have a row with only expected set; the target "Aa b" adds 2 to "a", 1 to " " and 1 to "b".
  for (const char32_t cp : decode_utf8(session.target_text))
    ++keys[to_lower(encode_utf8(cp))].expected;
  // Keystrokes and error events are folded into keys and confusions before the session row is
  // moved in at the end.
  if (const auto it = record.find("keystrokes"); it != record.end()) add_keystrokes(*it);
  if (const auto it = record.find("error_events"); it != record.end()) add_error_events(*it);
  sessions.push_back(std::move(session));
}

void ProgressTable::add_keystrokes(const Json& keystrokes) {
  if (!keystrokes.is_array()) return;
  for (const Json& entry : keystrokes) {
    if (!entry.is_object()) continue;
    const auto* type = text_of(entry, "event_type");
    const auto* character = text_of(entry, "key");
    // Entries without a key text, and those of type CORRECTION, add no timings; an entry with no
    // event_type still counts.
    if (!character || (type && *type == "CORRECTION")) continue;
    const auto key = key_of(*character);
    if (!key) continue;
    const auto flight = finite_number(entry, "flight_time");
    const auto dwell = finite_number(entry, "dwell_time");
    // A keystroke with neither timing is skipped before keys[*key] would create an empty row for
    // it. Flight and dwell keep separate counts because either can be missing alone, so each sum
    // pairs with its own count.
    if (!flight && !dwell) continue;
    KeyTally& tally = keys[*key];
    if (flight) {
      tally.flight_sum += *flight;
      ++tally.flight_count;
    }
    if (dwell) {
      tally.dwell_sum += *dwell;
      ++tally.dwell_count;
    }
  }
}

void ProgressTable::add_error_events(const Json& events) {
  if (!events.is_array()) return;
  for (const Json& event : events) {
    if (!event.is_object()) continue;
    const auto* expected = text_of(event, "expected_char");
    const auto* typed = text_of(event, "typed_char");
    if (!expected || !typed) continue;
    // mistakes_began counts only a single-code-point expected character, but the confusion below
    // is recorded for any pair of texts, including "" past either end.
    if (const auto key = key_of(*expected)) ++keys[*key].mistakes_began;
    // The NUL separator keeps apart pairs that plain concatenation would merge: ("ab","c") and
    // ("a","bc") would both give "abc".
    std::string pair = *expected;
    pair.push_back('\0');
    pair += *typed;
    // The index maps each pair to its slot in confusions, so a new pair is appended and a repeated
    // pair only raises its count, which keeps first-appearance order.
    const auto [it, added] = confusion_index_.try_emplace(std::move(pair), confusions.size());
    if (added) confusions.push_back({*expected, *typed, 0});
    ++confusions[it->second].count;
  }
}

// Fields are written in exactly the order decode reads them, so a change to one side needs the
// same change to the other.
std::string ProgressTable::encode(const ProgressTable& table) {
  ByteWriter out;
  out.u64(table.sessions.size());
  for (const ProgressSession& s : table.sessions) {
    out.maybe_f64(s.timestamp);
    out.text(s.target_text);
    out.u64(s.typed_length);
    out.f64(s.wpm);
    out.u64(s.errors);
    out.maybe_text(s.pressure);
    out.maybe_text(s.quality);
    out.flag(s.duration.is_float);
    out.i64(s.duration.integer);
    out.f64(s.duration.real);
    out.flag(s.completed_clean);
  }
  // The unordered_map's iteration order is not fixed, so pointers to its entries are sorted by key
  // to make equal tables give equal bytes.
  std::vector<const std::pair<const std::string, KeyTally>*> keys;
  keys.reserve(table.keys.size());
  for (const auto& entry : table.keys) keys.push_back(&entry);
  std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return a->first < b->first; });
  out.u64(keys.size());
  for (const auto* entry : keys) {
    const KeyTally& t = entry->second;
    out.text(entry->first);
    out.f64(t.flight_sum);
    out.u64(t.flight_count);
    out.f64(t.dwell_sum);
    out.u64(t.dwell_count);
    out.u64(t.expected);
    out.u64(t.mistakes_began);
  }
  out.u64(table.confusions.size());
  for (const ConfusionCount& c : table.confusions) {
    out.text(c.expected);
    out.text(c.typed);
    out.u64(c.count);
  }
  return out.take();
}

// Reads in encode's order and gives nullopt for a repeated key, a repeated confusion pair, or
// input that the reader does not finish cleanly.
std::optional<ProgressTable> ProgressTable::decode(std::string_view bytes) {
  ByteReader in(bytes);
  ProgressTable table;
  const std::uint64_t sessions = in.count(74);
  table.sessions.reserve(sessions);
  // Each loop stops as soon as the reader fails, and the finished() check at the end then rejects
  // the whole table.
  for (std::uint64_t i = 0; i < sessions && in.ok(); ++i) {
    ProgressSession s;
    s.timestamp = in.maybe_f64();
    s.target_text = in.text();
    s.typed_length = in.u64();
    s.wpm = in.f64();
    s.errors = in.u64();
    s.pressure = in.maybe_text();
    s.quality = in.maybe_text();
    s.duration.is_float = in.flag();
    s.duration.integer = in.i64();
    s.duration.real = in.f64();
    s.completed_clean = in.flag();
    table.sessions.push_back(std::move(s));
  }
  const std::uint64_t keys = in.count(56);
  for (std::uint64_t i = 0; i < keys && in.ok(); ++i) {
    std::string key = in.text();
    KeyTally t;
    t.flight_sum = in.f64();
    t.flight_count = in.u64();
    t.dwell_sum = in.f64();
    t.dwell_count = in.u64();
    t.expected = in.u64();
    t.mistakes_began = in.u64();
    // The same key twice cannot come from encode's map, so such bytes are rejected.
    if (!table.keys.try_emplace(std::move(key), t).second) return std::nullopt;
  }
  const std::uint64_t confusions = in.count(24);
  for (std::uint64_t i = 0; i < confusions && in.ok(); ++i) {
    ConfusionCount c;
    c.expected = in.text();
    c.typed = in.text();
    c.count = in.u64();
    // Rebuilds confusion_index_, which encode never writes, from the same NUL-separated pair that
    // add_error_events uses.
    std::string pair = c.expected;
    pair.push_back('\0');
    pair += c.typed;
    if (!table.confusion_index_.try_emplace(std::move(pair), table.confusions.size()).second)
      return std::nullopt;
    table.confusions.push_back(std::move(c));
  }
  if (!in.finished()) return std::nullopt;
  return table;
}

namespace {

// Names this reader to the store and ties it to the table's encode and decode.
constexpr SessionReader<ProgressTable> kProgressReader{"progress table", 2, &ProgressTable::encode,
                                                       &ProgressTable::decode};

// Every line of the profile, forward.
LineFold<ProgressTable> progress_fold(const std::string& user) {
  return scanned_line_fold<ProgressTable>(
      user, {std::begin(PROGRESS_RECORD_FIELDS), std::end(PROGRESS_RECORD_FIELDS)},
      [user](ProgressTable& table, const JsonLineFields& line) {
        // Each line's listed fields become a record, and only records whose user is this profile
        // reach add.
        const auto record = line.fields(PROGRESS_RECORD_FIELDS);
        if (record && record_user(*record) == user) table.add(*record);
      });
}

}  // namespace

std::shared_ptr<const ProgressTable> read_progress(SessionStore& store, const std::string& user,
                                                   std::stop_token stop) {
  // The store returns the shared folded table, and stop is passed on to it.
  return store.read(kProgressReader, progress_fold(user), std::move(stop));
}

SessionReading progress_reading(const std::string& user) {
  // The same reader and fold as read_progress, for the store to run in one pass with other
  // readings.
  return {kProgressReader, progress_fold(user)};
}

}  // namespace ks
