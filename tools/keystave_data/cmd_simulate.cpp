// keystave-data simulate: runs the lesson flow without a window for a simulated typist.
// The run happens in a private temporary folder, so the settings, debug log and state
// it writes never touch anyone's data; only its session records leave it, written to
// --out in one go at the end. Until then --out is untouched, so an interrupted or
// failed run leaves it as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "command.hpp"
#include "core/session_record.hpp"
#include "records/debug_log.hpp"
#include "simulation/typing_simulation.hpp"
#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int signal) { stop_signal = signal; }

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) ::sigaction(s, &action, nullptr);
}

// While alive, the stop signals wait, so the final writes are done whole.
struct HeldSignals {
  sigset_t previous{};
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : kStopSignals) sigaddset(&held, s);
    ::sigprocmask(SIG_BLOCK, &held, &previous);
  }
  ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

struct PrivateFolder {
  fs::path path;
  PrivateFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "keystave-simulate-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw ks::FileError(ks::describe_errno(errno, base));
    path = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::optional<double> parse_number(const std::string& text) {
  try {
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    if (used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// "th:0.3,he:0.2" -> pairs; nullopt when an entry is malformed.
std::optional<std::map<std::string, double>> parse_slow_pairs(const std::string& text) {
  std::map<std::string, double> pairs;
  if (text.empty()) return pairs;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string entry = text.substr(start, end - start);
    const std::size_t colon = entry.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    const auto seconds = parse_number(entry.substr(colon + 1));
    if (!seconds || *seconds < 0) return std::nullopt;
    pairs[ks::to_lower(entry.substr(0, colon))] = *seconds;
    start = end + 1;
  }
  return pairs;
}

std::optional<ks::SimulationOptions> parse_options(const ks::tool::Args& args) {
  const auto sentences = parse_number(args.value("--sentences", "20"));
  const auto seed = parse_number(args.value("--seed", "1"));
  const auto wpm = parse_number(args.value("--wpm", "40"));
  const auto rate = parse_number(args.value("--error-rate", "0.03"));
  const auto slow = parse_slow_pairs(args.value("--slow", ""));
  // Written so that a NaN fails each range check too.
  if (!sentences || !(*sentences >= 1) || *sentences > 1e9 || !seed || !(*seed >= 0) ||
      *seed > 1e18 || !wpm || *wpm <= 0 || !rate || *rate < 0 || *rate >= 1 || !slow)
    return std::nullopt;
  ks::SimulationOptions options;
  options.sentences = static_cast<long long>(*sentences);
  options.user = ks::strip(args.value("--user", "Guest"));
  options.seed = static_cast<std::uint64_t>(*seed);
  options.typist = {*wpm, *rate, *slow};
  options.baseline = args.has("--baseline");
  return options.user.empty() ? std::nullopt : std::optional(options);
}

// Empty when `path` may be written: a new name, or (when `may_exist`) a regular file.
std::string refusal(const fs::path& path, bool may_exist, const std::string& hint) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return ks::describe_errno(errno, path);
  }
  if (!may_exist) return path.string() + " already exists" + hint;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return "not a regular file: " + path.string();
  return {};
}

void write_all(int fd, std::string_view data, const fs::path& path) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ks::FileError(ks::describe_errno(n < 0 ? errno : ENOSPC, path));
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Creates `path` holding `data`, or leaves no file at all.
void write_new_file(const fs::path& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw ks::FileError(ks::describe_errno(errno, path));
  try {
    write_all(fd, data, path);
    if (::fsync(fd) != 0) throw ks::FileError(ks::describe_errno(errno, path));
    if (::close(fd) != 0) {
      ::unlink(path.c_str());
      throw ks::FileError(ks::describe_errno(errno, path));
    }
  } catch (...) {
    ::close(fd);
    ::unlink(path.c_str());
    throw;
  }
}

// Adds `data` at the end of the regular file `path`, or leaves it as it was.
void append_to_file(const fs::path& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ks::FileError(ks::describe_errno(errno, path));
  struct stat st {};
  try {
    if (::fstat(fd, &st) != 0) throw ks::FileError(ks::describe_errno(errno, path));
    if (!S_ISREG(st.st_mode)) throw ks::FileError("not a regular file: " + path.string());
    write_all(fd, data, path);
    if (::fsync(fd) != 0) throw ks::FileError(ks::describe_errno(errno, path));
  } catch (...) {
    // Back to its old length; should that fail too, the error already on its way says more.
    if (S_ISREG(st.st_mode) && ::ftruncate(fd, st.st_size) != 0) {
    }
    ::close(fd);
    throw;
  }
  ::close(fd);
}

std::size_t count_lines(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

int simulate(const ks::tool::Args& args, ks::SimulationOptions options) {
  const fs::path out = args.value("--out");
  const bool append = args.has("--append");
  const std::optional<fs::path> debug_log =
      args.has("--debug-log") ? std::optional<fs::path>(args.value("--debug-log")) : std::nullopt;
  for (const auto& [path, may_exist, hint] :
       {std::tuple{std::optional(out), append, std::string(" (--append adds to it)")},
        std::tuple{debug_log, false, std::string()}}) {
    if (!path) continue;
    if (const std::string why = refusal(*path, may_exist, hint); !why.empty()) {
      std::cerr << "keystave-data simulate: " << why << "\n";
      return 1;
    }
  }
  // From here on a stop signal ends the run cleanly (the private folder removed).
  catch_stop_signals();
  const PrivateFolder folder;
  options.data_folder = folder.path;
  const fs::path sessions = ks::sessions_file_path(folder.path);
  // Records already in --out are the run's history, as they would be in the app.
  std::uintmax_t kept = 0;
  if (append && ks::file_exists(out)) {
    fs::copy_file(out, sessions);
    kept = fs::file_size(sessions);
  }
  options.stop_requested = [] { return stop_signal != 0; };
  const auto started = std::chrono::steady_clock::now();
  const ks::SimulationResult result = ks::run_typing_simulation(options);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  if (stop_signal != 0) {
    std::cerr << "keystave-data simulate: interrupted; " << out.string() << " was left as it was\n";
    return 128 + stop_signal;
  }
  const std::string all = ks::read_file(sessions).value_or("");
  const std::string_view added =
      std::string_view(all).substr(std::min<std::size_t>(kept, all.size()));
  {
    const HeldSignals held;
    if (append && ks::file_exists(out)) {
      append_to_file(out, added);
    } else {
      write_new_file(out, added);
    }
    if (debug_log)
      write_new_file(*debug_log, ks::read_file(folder.path / ks::DEBUG_LOG_FILE).value_or(""));
  }
  std::cout << "simulated " << result.sentences << " sentences, " << count_lines(added)
            << " records in " << out.string() << " (" << took.count() << " s)\n";
  return 0;
}

int run_simulate(const ks::tool::Args& args) {
  const auto options = parse_options(args);
  if (!options) {
    std::cerr << "keystave-data simulate: each number must be finite and in its range\n";
    return 2;
  }
  try {
    return simulate(args, *options);
  } catch (const std::exception& error) {
    std::cerr << "keystave-data simulate: " << error.what() << "\n";
    return 1;
  }
}

const ks::tool::Register reg{
    {"simulate",
     {},
     {{"--out", "FILE", true},
      {"--append", ""},
      {"--debug-log", "FILE"},
      {"--sentences", "N"},
      {"--user", "NAME"},
      {"--seed", "S"},
      {"--wpm", "W"},
      {"--error-rate", "P"},
      {"--slow", "PAIR:SECONDS,..."},
      {"--baseline", ""}},
     "type sentences through the lesson flow without a window, in a private folder; the "
     "records go to a new FILE (or are added to it with --append), the run's debug events "
     "to --debug-log; with --baseline the typist takes the baseline check first",
     run_simulate}};

}  // namespace
