/*
 * Finds the submission package files in a data folder, reads each one into a
 * LoadedSubmissionPackage and renders them all as the plain-text review report.
 * load_local_submission_packages lists the folder and keeps the names that have
 * SUBMISSION_FILE_PREFIX and end in .json, in name order. It loads each of them through
 * load_package, then orders the results newest first by submission_created_at.
 * format_local_submission_package_review numbers the items from 1, and append_item writes one
 * block for each. Fields are read through field and text_or, so a missing or mistyped field prints
 * a fallback instead of throwing.
 */
#include "records/submission_review.hpp"

#include <algorithm>
#include <ostream>
#include <system_error>

#include "records/submission_package.hpp"
#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Rounds to the nearest whole megabyte by adding half a megabyte before the integer division. For
// example, 1572864 bytes (1.5 MB) gives (1572864 + 524288) / 1048576 = 2, so it prints "2 MB".
std::string megabytes(std::uintmax_t bytes) {
  constexpr std::uintmax_t mb = 1024 * 1024;
  return std::to_string((bytes + mb / 2) / mb) + " MB";
}

// Never lets an exception escape: any std::exception ends up as the item's error text. The file
// name is always set. data is set only when the parse succeeds, and otherwise error says why.
LoadedSubmissionPackage load_package(const std::filesystem::path& path) {
  LoadedSubmissionPackage item{path.filename().string(), std::nullopt, std::nullopt};
  try {
    // Held whole, a package takes several times its size in memory and seconds to
    // read; one beyond the limit is named, not read.
    if (const std::uintmax_t size = file_size_or_zero(path); size > SUBMISSION_REVIEW_LIMIT_BYTES) {
      item.error = "too large to review here: " + megabytes(size);
      return item;
    }
    const auto text = read_file(path);
    // A missing read result becomes a FileError with ENOENT text, which the catch below stores as
    // the item's error.
    if (!text) throw FileError(describe_errno(ENOENT, path));
    std::string refusal;
    // loads reports a failed parse by returning an empty optional, with its reason left in
    // refusal.
    item.data = loads(*text, refusal);
    if (!item.data) item.error = std::move(refusal);
  } catch (const std::exception& e) {
    item.error = e.what();
  }
  return item;
}

// Gives the sort key for the newest-first order. It is 0.0 for unreadable packages and for a
// missing or non-numeric timestamp, so those packages sort after any package with a positive time.
double created_at(const LoadedSubmissionPackage& item) {
  if (!item.data || !item.data->is_object()) return 0.0;
  const auto it = item.data->find("submission_created_at");
  return it != item.data->end() && it->is_number() ? it->get<double>() : 0.0;
}

// Returns a reference to a static null value when the key is absent or object is not a map. That
// lets calls chain, as in field(field(p, "a"), "b"), without any checks, and the reference never
// dangles.
const Json& field(const Json& object, const char* key) {
  static const Json none;
  if (!object.is_object()) return none;
  const auto it = object.find(key);
  return it != object.end() ? *it : none;
}

// The fallback is used only for null or absent values. Any other value goes through py_str, so an
// empty string prints as empty, not as the fallback.
std::string text_or(const Json& object, const char* key, const std::string& fallback) {
  const Json& value = field(object, key);
  return value.is_null() ? fallback : py_str(value);
}

// Decides truthiness. Null, false, numeric zero and empty strings, arrays or maps count as empty;
// any other type counts as non-empty.
bool non_empty(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  if (value.is_array() || value.is_object()) return !value.empty();
  if (value.is_boolean()) return value.get<bool>();
  return value.is_number() ? value.get<double>() != 0.0 : true;
}

struct TelemetryCounts {
  std::size_t sessions = 0, with_text = 0, with_final_text = 0, keys = 0, timed_keys = 0,
              corrections = 0, error_records = 0, signal_records = 0;
};

// The session counter counts every array element, but the other counters only look at elements
// that are maps. with_final_text counts the key's presence, even when its value is null. A key
// event counts as timed if any of the four timing fields is non-null. It counts once as a
// correction even when both the event type and the key match.
TelemetryCounts count_telemetry(const Json& sessions) {
  TelemetryCounts c;
  if (!sessions.is_array()) return c;
  for (const Json& s : sessions) {
    ++c.sessions;
    if (!s.is_object()) continue;
    if (non_empty(field(s, "target_text"))) ++c.with_text;
    if (s.contains("final_typed_text")) ++c.with_final_text;
    if (const Json& keys = field(s, "keystrokes"); keys.is_array()) {
      for (const Json& k : keys) {
        ++c.keys;
        bool timed = false;
        for (const char* key : {"press_time", "release_time", "dwell_time", "flight_time"})
          timed = timed || !field(k, key).is_null();
        if (timed) ++c.timed_keys;
        if (field(k, "event_type") == "CORRECTION" || field(k, "key") == "BACKSPACE")
          ++c.corrections;
      }
    }
    if (const Json& errors = field(s, "error_events"); errors.is_array())
      c.error_records += errors.size();
    if (non_empty(field(s, "session_signals"))) ++c.signal_records;
  }
  return c;
}

// Gives 0 for anything that is not an array, including a missing field.
std::size_t list_size(const Json& value) { return value.is_array() ? value.size() : 0; }

// An unreadable item gets only its header, file name and error. A readable item always prints
// every line, with fallbacks for absent values. Note that feedback_events is counted here twice,
// once in the telemetry list and once in the saved totals.
void append_item(std::string& out, std::size_t number, const LoadedSubmissionPackage& item) {
  auto line = [&](const std::string& text) { out += text + "\n"; };
  line("PACKAGE " + std::to_string(number));
  line(std::string(9, '-'));
  line("File: " + item.file_name);
  if (!item.data) {
    line("Could not read package: " + item.error.value_or(""));
    line("");
    return;
  }
  const Json& p = *item.data;
  line("Submission ID: " + text_or(p, "submission_id", "Legacy package"));
  line("Schema Version: " + text_or(p, "schema_version", "Legacy"));
  line("App Version: " + text_or(p, "app_version", "Unknown"));
  const TelemetryCounts c = count_telemetry(field(p, "typing_sessions"));
  const Json& perf = field(p, "performance_summary");
  const Json& minutes = field(perf, "total_testing_minutes");
  line("Created: " + text_or(p, "submission_created_readable", "Unknown"));
  line("Profile: " + text_or(p, "current_user", "Unknown"));
  // A non-numeric or missing value prints as "0". Otherwise the value is rounded to one decimal by
  // round_half_even before formatting.
  line("Completed Testing Time: " +
       (minutes.is_number() ? format_float(round_half_even(minutes.get<double>(), 1))
                            : std::string("0")) +
       " minutes");
  line("Practice Sessions: " + text_or(perf, "session_count", "0"));
  line("Latest WPM: " + text_or(perf, "latest_wpm", "0"));
  line("Average WPM: " + text_or(perf, "average_wpm", "0"));
  line("Total Error Events: " + text_or(perf, "total_error_events", "0"));
  line("");
  line("Raw Lesson Telemetry Included:");
  line("- Lesson session records: " + std::to_string(c.sessions));
  line("- Lesson-text records: " + std::to_string(c.with_text));
  line("- Final typed-text records: " + std::to_string(c.with_final_text));
  line("- Individual key events: " + std::to_string(c.keys));
  line("- Key events containing timing data: " + std::to_string(c.timed_keys));
  line("- Correction/backspace events: " + std::to_string(c.corrections));
  line("- Detailed error records: " + std::to_string(c.error_records));
  line("- Adaptive signal records: " + std::to_string(c.signal_records));
  line("- Feedback records: " + std::to_string(list_size(field(p, "feedback_events"))));
  line("- Precomputed digraph/trigraph lists: Not included");
  line("");
  const Json& reward = field(p, "reward_info");
  line("Gift Card Info:");
  line("- Wants gift card: " + text_or(reward, "wants_gift_card", "False"));
  line("- Eligible at submission: " + text_or(reward, "eligible_at_submission", "False"));
  line("- Reward name: " + text_or(reward, "reward_name", ""));
  line("- Reward email: " + text_or(reward, "reward_email", ""));
  line("");
  const Json& q = field(p, "questionnaire");
  line("Optional Testing Context:");
  line("- Formal typing training: " + text_or(q, "formal_typing_training", ""));
  line("- Device Type: " + text_or(q, "device_type", ""));
  line("- Keyboard type: " + text_or(q, "keyboard_type", ""));
  line("- Seating: " + text_or(q, "seating", ""));
  line("- Assistive equipment: " + text_or(q, "assistive_equipment", ""));
  line("- Assistive equipment notes: " + text_or(q, "assistive_equipment_notes", ""));
  line("- Setup notes: " + text_or(q, "setup_notes", ""));
  line("");
  line("- Future testing interest: " + text_or(q, "future_testing_interest", ""));
  line("");
  line("Saved Feedback Events: " + std::to_string(list_size(field(p, "feedback_events"))));
  line("Saved Typing Sessions: " + std::to_string(list_size(field(p, "typing_sessions"))));
  line("");
  line("");
}

}  // namespace

// An error at any point of the listing, including while advancing the iterator, abandons the whole
// load. It writes one console line and returns an empty list.
std::vector<LoadedSubmissionPackage> load_local_submission_packages(
    const std::filesystem::path& data_folder, std::ostream& console) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(data_folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) {
    console << "Could not list local files: " << ec.message() << std::endl;
    return {};
  }
  // The names are sorted first so that the stable sort below keeps name order among packages with
  // equal timestamps, such as several legacy packages that all read as 0.
  std::sort(names.begin(), names.end());
  std::vector<LoadedSubmissionPackage> items;
  for (const auto& name : names)
    if (starts_with(name, SUBMISSION_FILE_PREFIX) && ends_with(name, ".json"))
      items.push_back(load_package(data_folder / name));
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return created_at(a) > created_at(b); });
  return items;
}

// An empty list gets the guidance text instead of the heading. Otherwise the heading is followed
// by one block per item, numbered from 1 in the list's order.
std::string format_local_submission_package_review(
    const std::vector<LoadedSubmissionPackage>& items) {
  if (items.empty())
    return "No local submission packages found yet.\n\nCreate one from:\n"
           "My Data \u2192 Submit Test Data \u2192 Create Local Submission Package";
  std::string out = "LOCAL SUBMISSION PACKAGES\n" + std::string(25, '=') + "\n\n";
  for (std::size_t i = 0; i < items.size(); ++i) append_item(out, i + 1, items[i]);
  return out;
}

}  // namespace ks
