// keystave-data submit: sends an existing local submission package through the same
// three exchanges as the app, for re-sending a package whose upload failed. The
// access code is read from standard input, never from an argument.
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <string>

#include "command.hpp"
#include "records/settings_file.hpp"
#include "records/submission_flow.hpp"
#include "records/summary_profile.hpp"
#include "support/clock.hpp"
#include "support/files.hpp"
#include "support/folder_lock.hpp"
#include "support/json.hpp"
#include "support/text.hpp"

namespace {

// A package is written one member per line with its small members first, so its head
// is read a line at a time, each line read as a one-member object, and the bulky arrays
// that follow are never read. A package laid out otherwise (written by hand, say) is
// read whole when it is small enough to hold.
constexpr std::size_t kHeadLines = 64;
constexpr std::uintmax_t kWholeReadLimit = 16 << 20;

struct PackageHead {
  ks::SubmissionPackage head;
  std::string current_user;
  bool has_id = false, has_schema = false, has_version = false, has_user = false;

  bool done() const { return has_id && has_schema && has_version && has_user; }
  void take(const ks::Json& object) {
    for (const auto& [key, v] : object.items()) {
      if (key == "submission_id" && v.is_string()) head.submission_id = v, has_id = true;
      if (key == "schema_version" && v.is_number_integer())
        head.schema_version = v.get<long long>(), has_schema = true;
      if (key == "app_version" && v.is_string()) head.app_version = v, has_version = true;
      if (key == "current_user" && v.is_string()) current_user = v, has_user = true;
    }
  }
};

PackageHead read_package_head(const ks::fs::path& file) {
  PackageHead found;
  std::size_t n = 0;
  ks::for_each_line(file, [&](std::string_view line) {
    std::string member = ks::strip(std::string(line));
    if (n++ == 0) return member == "{";
    if (!member.empty() && member.back() == ',') member.pop_back();
    const auto object = ks::loads_object("{" + member + "}");
    if (object) found.take(*object);
    return object && !found.done() && n < kHeadLines;
  });
  if (!found.done() && ks::file_size_or_zero(file) <= kWholeReadLimit) {
    found = {};
    if (const auto whole = ks::loads_object(ks::read_file(file).value_or(""))) found.take(*whole);
  }
  return found;
}

// Records the upload in the profile's stats as the submission screen does, in the
// data folder that holds the package, unless the app has that folder open.
void record_in_profile(const ks::SubmissionPackage& package, const std::string& user,
                       const std::string& submission_id) {
  const auto folder = ks::fs::absolute(package.path).parent_path();
  const auto settings_file = folder / ks::SETTINGS_FILE;
  if (!ks::file_exists(settings_file)) return;
  ks::FolderLock lock(folder);
  if (lock.outcome() != ks::FolderLock::Outcome::held) {
    std::cerr << "keystave-data submit: KeyStave has " << folder.string()
              << " open; the upload is not recorded in the profile's stats\n";
    return;
  }
  ks::SystemClock clock;
  auto loaded = ks::load_settings_file(settings_file, clock.now(), std::cerr);
  if (loaded.unreadable || !loaded.read_from_file) return;
  try {
    ks::mark_successful_submission_for_current_user(
        loaded.settings.profile_stats, user, submission_id, clock,
        [&] { ks::save_settings_file(settings_file, loaded.settings); });
  } catch (const ks::FileError& e) {
    std::cerr << "keystave-data submit: could not record the upload: " << e.what() << "\n";
  }
}

std::string read_access_code() {
  const bool terminal = ::isatty(STDIN_FILENO);
  termios saved{};
  if (terminal) {
    std::cerr << "Beta access code: " << std::flush;
    ::tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
  }
  return ks::strip(line);
}

int run_submit(const ks::tool::Args& args) {
  const auto& files = args.positional;
  ks::SubmissionService service = ks::default_submission_service();
  service.origin = args.value("--service", service.origin);
  service.ca_file = args.value("--ca-file");
  if (!std::regex_match(service.origin, std::regex("^https://[^/?#@\\s]+$"))) {
    std::cerr << "keystave-data submit: --service must be an https origin such as "
                 "https://example.org\n";
    return 2;
  }
  std::ifstream in(files[0], std::ios::binary);
  if (!in) {
    std::cerr << "keystave-data submit: cannot read " << files[0] << "\n";
    return 1;
  }
  in.close();
  PackageHead reader;
  try {
    reader = read_package_head(files[0]);
  } catch (const ks::FileError& e) {
    std::cerr << "keystave-data submit: cannot read " << files[0] << ": " << e.what() << "\n";
    return 1;
  }
  if (!reader.has_id || !reader.has_schema || !reader.has_version) {
    std::cerr << "keystave-data submit: " << files[0]
              << " is not a submission package (no submission_id, schema_version and "
                 "app_version at its top)\n";
    return 1;
  }
  ks::SubmissionPackage package = reader.head;
  package.path = files[0];
  package.file_name = package.path.filename().string();

  const std::string code = read_access_code();
  if (code.empty()) {
    std::cout << "Please enter your beta access code." << std::endl;
    return 1;
  }
  const auto result = ks::run_online_submission(
      service, package, code,
      {[](const std::string& status) {
         // The package being re-sent is the local backup; none is made now.
         const std::string made = "Local backup created. ";
         std::cout << (status.rfind(made, 0) == 0 ? status.substr(made.size()) : status)
                   << std::endl;
       },
       std::cerr});
  if (!result.confirmed) return 1;
  std::cout << ks::format_submission_complete_message(result.submission_id, package.file_name)
            << std::endl;
  if (reader.has_user) record_in_profile(package, reader.current_user, result.submission_id);
  return 0;
}

const ks::tool::Register reg{{"submit",
                              {"PACKAGE_FILE"},
                              {{"--service", "ORIGIN"}, {"--ca-file", "FILE"}},
                              "upload a local submission package (access code on standard input)",
                              run_submit}};

}  // namespace
