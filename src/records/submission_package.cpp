#include "records/submission_package.hpp"

#include <algorithm>
#include <iostream>
#include <vector>

#include "core/constants.hpp"
#include "core/session_record.hpp"
#include "records/debug_log.hpp"
#include "records/feedback_events.hpp"
#include "records/last_known_state.hpp"
#include "records/summary_performance.hpp"
#include "records/summary_profile.hpp"
#include "support/clock.hpp"
#include "support/file_stream_writer.hpp"
#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "support/json_reindent.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

constexpr int kIndent = 2;

std::optional<std::string> gift_card_refusal(const SubmissionAnswers& answers, bool eligible) {
  if (!answers.wants_gift_card) return std::nullopt;
  if (!eligible) return "Gift card eligibility unlocks after 10 minutes of completed testing.";
  const std::string& email = answers.reward_email;
  if (email.empty()) return "Please enter an email address for the gift card to be sent to.";
  if (!contains(email, "@") || !contains(email, "."))
    return "Whoops! Please enter a valid email address for the gift card to be sent to.";
  return std::nullopt;
}

Json build_reward_info(const SubmissionAnswers& answers, bool eligible) {
  Json info = Json::object();
  info["wants_gift_card"] = answers.wants_gift_card;
  info["eligible_at_submission"] = eligible;
  info["gift_card_threshold_minutes"] = 10;
  info["gift_card_request_deadline"] = GIFT_CARD_REQUEST_DEADLINE;
  info["reward_name"] = answers.reward_name;
  info["reward_email"] = answers.wants_gift_card ? answers.reward_email : std::string();
  return info;
}

// Objects of a JSON Lines file that belong to the profile, in file order; FileError
// when the file exists but cannot be read.
std::vector<Json> records_of_user(const std::filesystem::path& file, const std::string& user) {
  std::vector<Json> out;
  read_json_lines(file, LineOrder::file_order, {[&](Json& record, std::size_t) {
                    if (record_user(record) == user) out.push_back(std::move(record));
                    return true;
                  }});
  return out;
}

// The newest `limit` events of the profile, in file order, read from the log's end.
std::vector<Json> last_debug_events_of_user(const std::filesystem::path& file,
                                            const std::string& user, std::size_t limit) {
  std::vector<Json> out;
  read_json_lines(file, LineOrder::newest_first, {[&](Json& event, std::size_t) {
                    if (record_user(event) == user) out.push_back(std::move(event));
                    return out.size() < limit;
                  }});
  std::reverse(out.begin(), out.end());
  return out;
}

// Writes the document as json.dumps(package, indent=2) would, one member at a time.
class PackageStream {
 public:
  explicit PackageStream(FileStreamWriter& out) : out_(out) {}

  void member(const std::string& key, const Json& value) {
    open_member(key);
    chunk_.clear();
    append_indented(chunk_, value, kIndent, 1);
    out_.write(chunk_);
  }

  void open_array(const std::string& key) {
    open_member(key);
    out_.write("[");
    items_ = 0;
  }
  void array_item(const Json& value) {
    chunk_.assign(items_++ == 0 ? "\n    " : ",\n    ");
    append_indented(chunk_, value, kIndent, 2);
    out_.write(chunk_);
  }
  void close_array() { out_.write(items_ == 0 ? "]" : "\n  ]"); }

  // One line of the session file, as an item of the open array when it is a record of
  // the profile, without its "digraphs". A line in the program's compact form is
  // re-indented as bytes; any other goes through the common reading rule and is
  // printed from its parsed value, with the same result.
  void session_line(std::string_view raw, const std::string& user, const std::string& user_text) {
    std::string& text = out_.pending();  // built in place: these lines are the bulk
    const std::size_t mark = text.size();
    text += items_ == 0 ? "\n    " : ",\n    ";
    ReindentTop top{.drop_key = "digraphs", .capture_key = "user"};
    if (raw.starts_with('{') && raw.ends_with('}') &&
        reindent_compact_json(text, raw, kIndent, 2, &top)) {
      if (top.captured_found ? top.captured != user_text : user != "Guest") {
        text.resize(mark);
        return;
      }
      ++items_;
      out_.settle();
      return;
    }
    text.resize(mark);
    const std::string line = strip(raw);
    if (line.empty()) return;
    auto record = loads(line);
    if (!record || !record->is_object() || record_user(*record) != user) return;
    record->erase("digraphs");
    array_item(*record);
  }

  void finish() { out_.write(members_ == 0 ? "{}" : "\n}"); }

 private:
  void open_member(const std::string& key) {
    chunk_.assign(members_++ == 0 ? "{\n  " : ",\n  ");
    chunk_ += dumps(Json(key));
    chunk_ += ": ";
    out_.write(chunk_);
  }

  FileStreamWriter& out_;
  std::string chunk_;
  std::size_t members_ = 0;
  std::size_t items_ = 0;
};

void write_package(const SubmissionSources& sources, const SubmissionPackage& head,
                   double created_at, const Json& performance_summary,
                   const SubmissionAnswers& answers) {
  const auto& folder = sources.data_folder;
  const std::string& user = sources.current_user;
  // Everything small is gathered before the file is opened, so a reading failure
  // leaves no temporary file behind for long.
  const std::vector<Json> feedback = records_of_user(feedback_log_file(folder), user);
  const std::vector<Json> debug_events =
      last_debug_events_of_user(folder / DEBUG_LOG_FILE, user, SUBMISSION_DEBUG_EVENT_LIMIT);
  const Json last_state = load_last_known_state(folder / LAST_STATE_FILE);
  const Json profile_summary =
      get_current_profile_summary({folder, user, sources.profile_stats, sources.profile_baselines,
                                   sources.count_sessions_for_profile, *sources.console});

  FileStreamWriter file(head.path);
  PackageStream out(file);
  out.member("submission_id", head.submission_id);
  out.member("schema_version", head.schema_version);
  out.member("app_version", head.app_version);
  out.member("submission_created_at", created_at);
  out.member("submission_created_readable", format_local_time(created_at, "%Y-%m-%d %H:%M:%S"));
  out.member("submission_status", "prepared_for_online_submission");
  out.member("online_submission_enabled", true);
  out.member("current_user", user);
  out.member("profile_summary", profile_summary);
  out.member("performance_summary", performance_summary);
  out.member("questionnaire", answers.questionnaire);
  out.member("reward_info", head.reward_info);
  out.open_array("feedback_events");
  for (const Json& event : feedback) out.array_item(event);
  out.close_array();
  // Session records are the bulk of the package: each line is read, trimmed and
  // written before the next is read.
  out.open_array("typing_sessions");
  const std::string user_text = dumps(Json(user));
  for_each_line(sessions_file_path(folder), [&](std::string_view line) {
    out.session_line(line, user, user_text);
    return true;
  });
  out.close_array();
  out.open_array("debug_events");
  for (const Json& event : debug_events) out.array_item(event);
  out.close_array();
  out.member("last_known_state", last_state);
  out.finish();
  file.commit();
}

}  // namespace

std::string submission_file_name(const std::string& profile_name, double epoch_seconds) {
  std::u32string safe;
  for (char32_t cp : decode_utf8(profile_name)) safe += is_letter(cp) || is_digit(cp) ? cp : U'_';
  const std::string stamp = "_" + format_local_time(epoch_seconds, "%Y%m%d_%H%M%S") + ".json";
  // A long name is cut (the package's `user` keeps it whole) so the file can be written.
  const std::size_t room =
      kMaxReplaceableNameBytes - std::string_view(SUBMISSION_FILE_PREFIX).size() - stamp.size();
  return SUBMISSION_FILE_PREFIX + std::string(truncate_utf8(encode_utf8(safe), room)) + stamp;
}

PackageOutcome create_local_submission_package(const SubmissionSources& sources,
                                               const SubmissionAnswers& answers) {
  const Json performance = sources.sessions
                               ? get_performance_summary_for_profile(
                                     *sources.sessions, sources.current_user, *sources.console)
                               : get_performance_summary_for_profile(
                                     sources.data_folder, sources.current_user, *sources.console);
  const bool eligible =
      performance.at("total_testing_minutes").get<double>() >= GIFT_CARD_THRESHOLD_MINUTES;
  if (auto refusal = gift_card_refusal(answers, eligible)) return {*refusal, std::nullopt};

  const double now = sources.now;
  SubmissionPackage head;
  head.file_name = submission_file_name(sources.current_user, now);
  head.path = sources.data_folder / head.file_name;
  head.submission_id = sources.submission_id;
  head.schema_version = SUBMISSION_SCHEMA_VERSION;
  head.app_version = APP_VERSION;
  head.reward_info = build_reward_info(answers, eligible);
  try {
    write_package(sources, head, now, performance, answers);
  } catch (const std::exception& e) {
    *sources.console << "Failed to create submission package: " << e.what() << std::endl;
    return {"Failed to create submission package.", std::nullopt};
  }
  return {"Local submission package created: " + head.file_name, std::move(head)};
}

}  // namespace ks
