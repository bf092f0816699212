/*
 * Runs a set of local readiness checks and formats them as a plain-text report. Each check yields
 * a SelfTestCheck holding PASS or WARN, a label and a detail, and turns its own failures into a
 * warning instead of throwing. run_beta_self_test_checks lists them in a fixed order that the
 * report keeps. The two checks that read the sessions file sit apart in run_session_file_checks,
 * which takes a stop token and whose result can be handed in later; the overloads without that
 * result run them on the spot.
 */
#include "records/beta_self_test.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

#include "core/session_record.hpp"
#include "records/debug_log.hpp"
#include "records/last_known_state.hpp"
#include "records/session_scan_table.hpp"
#include "records/settings.hpp"
#include "support/files.hpp"
#include "support/json_line_scan.hpp"
#include "support/line_file.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

constexpr std::string_view kWriteCheckText = "KeyStave self-test write check";
constexpr const char* kPass = "PASS";
constexpr const char* kWarn = "WARN";

SelfTestCheck pass(std::string label, std::string detail) {
  return {kPass, std::move(label), std::move(detail)};
}
SelfTestCheck warn(std::string label, std::string detail) {
  return {kWarn, std::move(label), std::move(detail)};
}

// Gives PASS or WARN, so a false condition is shown as a warning with the same detail.
SelfTestCheck check_passes_when(bool passed, std::string label, std::string detail) {
  return {passed ? kPass : kWarn, std::move(label), std::move(detail)};
}

// The error_code overload of exists returns false on an error such as a folder that cannot be
// searched, so that case is reported as missing too.
SelfTestCheck check_resource(const std::string& label, const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return pass(label, path);
  return warn(label, "Missing at " + path);
}

std::string invalid_utf8_text(std::string_view text, std::size_t at) {
  char byte[8];
  // The offending byte is printed as two hex digits; byte 0xc3 at offset 12 gives "not valid UTF-8
  // (byte 0xc3 at offset 12)".
  std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(text[at]));
  return std::string("not valid UTF-8 (byte ") + byte + " at offset " + std::to_string(at) + ")";
}

// The named file's errors name it as the report does, relative to the data folder.
std::string errno_text(int err, const char* name) { return describe_errno(err, name); }

// Loops because write may accept only part of the text. A write interrupted by a signal is
// retried; any other error becomes a FileError naming the test file.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno_text(errno, SELF_TEST_FILE));
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Creates, writes, closes, reads back and removes the test file. Returns nullopt when
// every step worked, else why not. The file is removed whatever step failed once it was
// created (never what stood under that name and could not be opened as our file), so no
// failed run leaves it behind; a removal that fails is part of the reason.
std::optional<std::string> run_write_test(const std::filesystem::path& folder,
                                          bool& read_back_same) {
  const std::filesystem::path path = folder / SELF_TEST_FILE;
  // A symbolic link under this name is refused rather than written through, and a
  // FIFO or device is refused without waiting for its other end.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return errno_text(errno, SELF_TEST_FILE);
  // Emptied only once it is known to be a file of its own.
  struct stat st {};
  std::optional<std::string> refused;
  // The checks stop at the first failure. On that path the descriptor is closed before returning,
  // and nothing is unlinked.
  if (::fstat(fd, &st) != 0)
    refused = errno_text(errno, SELF_TEST_FILE);
  else if (!S_ISREG(st.st_mode))
    refused = "Not a regular file: '" + std::string(SELF_TEST_FILE) + "'";
  else if (::ftruncate(fd, 0) != 0)
    refused = errno_text(errno, SELF_TEST_FILE);
  if (refused) {
    ::close(fd);
    return refused;
  }
  std::optional<std::string> failure;
  // Tracks whether the descriptor still needs closing. It is cleared just before close, so a
  // failing close is not repeated after the catch, and it stays set when write_all throws.
  bool open = true;
  try {
    write_all(fd, kWriteCheckText);
    open = false;
    if (::close(fd) != 0) throw FileError(errno_text(errno, SELF_TEST_FILE));
    const std::optional<std::string> back = read_file(path);
    // A nullopt from read_file is reported with the ENOENT text.
    if (!back) throw FileError(errno_text(ENOENT, SELF_TEST_FILE));
    if (const std::size_t bad = find_invalid_utf8(*back); bad != std::string::npos)
      throw FileError(invalid_utf8_text(*back, bad));
    // Set only when every step above worked; otherwise it keeps the caller's value.
    read_back_same = *back == kWriteCheckText;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (open) ::close(fd);
  // Runs after success and after failure alike. An already absent file is not an error, and a
  // removal error is appended to any earlier reason as "first reason; removing it failed too:
  // second reason".
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    const std::string removal = errno_text(errno, SELF_TEST_FILE);
    failure = failure ? *failure + "; removing it failed too: " + removal : removal;
  }
  return failure;
}

SelfTestCheck check_local_folder_write(const std::filesystem::path& folder) {
  bool same = false;
  // A failure takes precedence over a mismatch; same is consulted only when every step worked.
  if (const auto failure = run_write_test(folder, same))
    return warn("Local folder write test", "Could not write local test file: " + *failure);
  if (same)
    return pass("Local folder write tests", "Able to create, read, and remove a small test file.");
  // Every step worked, yet the text came back changed: say so rather than sounding fine.
  return warn("Local folder write tests",
              "Created, read and removed a small test file, but it read back different text.");
}

SelfTestCheck check_json_document(const std::filesystem::path& folder, const std::string& label,
                                  const std::string& name) {
  try {
    const std::optional<std::string> text = read_file(folder / name);
    // An absent file is not a warning.
    if (!text) return pass(label, "Not found yet: " + name);
    if (const std::size_t bad = find_invalid_utf8(*text); bad != std::string::npos)
      return warn(label, "Could not read " + name + ": " + invalid_utf8_text(*text, bad));
    std::string refusal;
    // When the text is not valid JSON, the reason that loads leaves in refusal becomes the detail.
    if (loads(*text, refusal)) return pass(label, "Readable JSON: " + name);
    return warn(label, "JSON read problem in " + name + ": " + refusal);
  } catch (const std::exception& e) {
    return warn(label, "Could not read " + name + ": " + e.what());
  }
}

// Blank, or readable when it parses as one JSON value of any kind. The session file's
// single-pass checker validates a record without building it, which matters for a
// session file of many megabytes.
JsonLineKind scan_line(std::string_view line) {
  JsonLineScan scan;
  scan_json_line(line, {}, scan);
  return scan.kind;
}

SelfTestCheck check_json_lines(const std::filesystem::path& folder, const std::string& label,
                               const std::string& name, std::stop_token stop = {}) {
  try {
    std::optional<LineFile> file = LineFile::open(folder / name, std::move(stop));
    if (!file) return pass(label, "Not found yet: " + name);
    long long counted = 0;
    long long unreadable = 0;
    long long line_number = 0;
    // Scans from offset 0 up to the size in the file's stamp, so bytes beyond that size are not
    // read.
    file->for_each_line(0, file->stamp().size, [&](std::string_view line) {
      ++line_number;
      // The first line with invalid UTF-8 ends the scan through the catch below, so one bad byte
      // turns the whole check into a warning that names its line.
      if (const std::size_t bad = find_invalid_utf8(line); bad != std::string::npos)
        throw FileError("line " + std::to_string(line_number) + " is " +
                        invalid_utf8_text(line, bad));
      const JsonLineKind kind = scan_line(line);
      // Blank lines count neither as records nor as unreadable. counted includes unparsable lines,
      // so 10 non-blank lines of which 2 fail give "2 unreadable line(s) out of 10".
      if (kind == JsonLineKind::blank) return;
      ++counted;
      if (kind == JsonLineKind::unparsable) ++unreadable;
    });
    if (unreadable == 0)
      return pass(label, std::to_string(counted) + " readable record(s) in " + name);
    return warn(label, std::to_string(unreadable) + " unreadable line(s) out of " +
                           std::to_string(counted) + " in " + name);
  } catch (const std::exception& e) {
    return warn(label, "Could not inspect " + name + ": " + e.what());
  }
}

SelfTestCheck check_url(const std::string& label, const std::string& url) {
  const bool https = url.starts_with("https://");
  return check_passes_when(https, label, https ? "Present" : "Missing or not HTTPS");
}

SelfTestCheck check_session_load(SessionStore& sessions, const std::string& current_user,
                                 const std::stop_token& stop) {
  try {
    // Both reads share the stop token. A stopped read ends as an exception, which becomes a
    // warning here; run_session_file_checks then throws ReadsStopped after both checks.
    const std::size_t all = read_session_table(sessions, stop)->rows.size();
    const std::size_t mine = read_session_count(sessions, current_user, stop);
    return pass("Session load", "Loaded " + std::to_string(all) + " total session(s); " +
                                    std::to_string(mine) + " for current profile.");
  } catch (const std::exception& e) {
    return warn("Session loader", std::string("Could not load sessions: ") + e.what());
  }
}

SelfTestCheck check_submission_history(const BetaSelfTestSources& sources) {
  const char* label = "Submission history";
  try {
    const Json& stats = sources.profile_stats;
    // A null stats value means no history; any other non-object value is an error, reported as a
    // warning.
    if (!stats.is_null() && !stats.is_object())
      throw std::runtime_error("the profile stats are not a JSON object");
    const auto record = stats.is_object() ? stats.find(sources.current_user) : stats.end();
    if (record == stats.end() || record->is_null())
      return pass(label, "No successful online submission recorded for this profile.");
    if (!record->is_object())
      throw std::runtime_error("the stats record of " + sources.current_user +
                               " is not a JSON object");
    const auto id = record->find("last_successful_submission_id");
    // An ID counts only if it is present, not null and not an empty string; a non-string ID such
    // as a number is shown through py_str.
    const bool present = id != record->end() && !id->is_null() &&
                         !(id->is_string() && id->get_ref<const std::string&>().empty());
    if (present) return pass(label, "Last successful submission ID: " + py_str(*id));
    return pass(label, "No successful online submission recorded for this profile.");
  } catch (const std::exception& e) {
    return warn(label, std::string("Could not inspect submission history: ") + e.what());
  }
}

SelfTestCheck check_local_packages(const std::filesystem::path& folder) {
  const char* label = "Local submission packages";
  try {
    long long found = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // The error_code forms end the loop at the first listing error, which is then thrown as a
    // FileError naming the folder. Any entry whose name has the prefix and the .json suffix is
    // counted, whatever its type.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.starts_with("keystave_submission_") && name.ends_with(".json")) ++found;
    }
    if (ec) throw FileError(describe_errno(ec.value(), folder));
    return pass(label, "Found " + std::to_string(found) + " local submission package(s).");
  } catch (const std::exception& e) {
    return warn(label, std::string("Could not list local files: ") + e.what());
  }
}

SelfTestCheck check_debug_event_write(const BetaSelfTestSources& sources) {
  const char* label = "Debug event write";
  try {
    // Writes a real event to the debug log, so every run of the self-test leaves this entry
    // behind.
    sources.event_log.write_debug_event(
        "beta_self_test_ran",
        Json{{"app_version", APP_VERSION}, {"current_user", sources.current_user}});
    return pass(label, "Wrote beta_self_test_ran event.");
  } catch (const std::exception& e) {
    return warn(label, std::string("Could not write debug: ") + e.what());
  }
}

}  // namespace

SessionFileChecks run_session_file_checks(const std::filesystem::path& data_folder,
                                          SessionStore& sessions, const std::string& current_user,
                                          std::stop_token stop) {
  // The lines check runs before the load check, both with the same stop token.
  SessionFileChecks checks{
      check_json_lines(data_folder, "Typing sessions file", SESSIONS_FILE_NAME, stop),
      check_session_load(sessions, current_user, stop)};
  // Each check turns a failure into its warning, a stopped reading included.
  if (stop.stop_requested()) throw ReadsStopped();
  return checks;
}

std::vector<SelfTestCheck> run_beta_self_test_checks(const BetaSelfTestSources& sources) {
  // Runs the session file checks with a default stop token, which never requests a stop, so they
  // cannot be cut short.
  return run_beta_self_test_checks(
      sources,
      run_session_file_checks(sources.data_folder, sources.sessions, sources.current_user));
}

std::vector<SelfTestCheck> run_beta_self_test_checks(const BetaSelfTestSources& sources,
                                                     const SessionFileChecks& session_file) {
  const std::filesystem::path& folder = sources.data_folder;
  const std::string version = APP_VERSION;
  std::vector<SelfTestCheck> checks;
  // The order of pushes is the order of the report. The two session file results are placed at
  // fixed positions rather than run here.
  checks.push_back(check_passes_when(!version.empty(), "App version", version));
  checks.push_back(
      check_passes_when(!sources.current_user.empty(), "Current profile", sources.current_user));
  checks.push_back(check_passes_when(SUBMISSION_SCHEMA_VERSION != 0, "Submission schema",
                                     "Schema " + std::to_string(SUBMISSION_SCHEMA_VERSION)));
  checks.push_back(check_resource("Icon resource", sources.icon_path));
  checks.push_back(check_resource("Wizard background resource", sources.wizard_background_path));
  checks.push_back(check_local_folder_write(folder));
  checks.push_back(check_json_document(folder, "Settings file", SETTINGS_FILE));
  checks.push_back(check_json_document(folder, "Last known state file", LAST_STATE_FILE));
  checks.push_back(session_file.lines);
  checks.push_back(check_json_lines(folder, "Feedback log file", "feedback_log.json"));
  checks.push_back(check_json_lines(folder, "Debug log file", DEBUG_LOG_FILE));
  checks.push_back(check_url("Create-submission URL", sources.create_submission_url));
  checks.push_back(check_url("Confirm-submission URL", sources.confirm_submission_url));
  checks.push_back(session_file.load);
  checks.push_back(check_submission_history(sources));
  checks.push_back(check_local_packages(folder));
  checks.push_back(check_debug_event_write(sources));
  return checks;
}

std::string format_beta_self_test_report(const std::vector<SelfTestCheck>& checks,
                                         const std::string& current_user, double generated_at) {
  // Any status other than PASS counts as a warning, and zero warnings gives the ready result.
  std::size_t warnings = 0;
  for (const SelfTestCheck& check : checks)
    if (check.status != kPass) ++warnings;
  std::vector<std::string> lines = {
      "BETA SELF-TEST",
      "--------------",
      std::string("App Version: ") + APP_VERSION,
      "Current Profile: " + current_user,
      "Generated: " + format_local_time(generated_at, "%Y-%m-%d %H:%M:%S"),
      "",
      warnings == 0 ? "Overall Result: READY FOR LOCAL BETA TESTING"
                    : "Overall Result: REVIEW " + std::to_string(warnings) + " WARNING(S)",
      "",
      "CHECKS",
      "------",
  };
  for (const SelfTestCheck& check : checks) {
    lines.push_back("[" + check.status + "] " + check.label);
    // An empty detail adds no indented blank line.
    if (!check.detail.empty()) lines.push_back("    " + check.detail);
  }
  lines.insert(lines.end(), {"", "NOTES", "-----", "This screen does not submit anything online.",
                             "It only checks local files, resources and basic beta-readiness "
                             "signals."});
  return join(lines, "\n");
}

std::string build_beta_self_test_report(const BetaSelfTestSources& sources) {
  const std::vector<SelfTestCheck> checks = run_beta_self_test_checks(sources);
  // The clock is read after every check has run, so the report is stamped with the time it was
  // formatted.
  return format_beta_self_test_report(checks, sources.current_user, sources.clock.now());
}

std::string build_beta_self_test_report(const BetaSelfTestSources& sources,
                                        const SessionFileChecks& session_file) {
  const std::vector<SelfTestCheck> checks = run_beta_self_test_checks(sources, session_file);
  return format_beta_self_test_report(checks, sources.current_user, sources.clock.now());
}

}  // namespace ks
