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
#include "records/submission_flow.hpp"
#include "support/text.hpp"

namespace {

// Reads the package's leading members and stops before its bulky arrays, so a
// package of any size is not parsed whole.
class HeadReader final : public nlohmann::json_sax<ks::Json> {
 public:
  ks::SubmissionPackage head;
  bool has_id = false, has_schema = false, has_version = false;

  bool null() override { return scalar(nullptr); }
  bool boolean(bool v) override { return scalar(v); }
  bool number_integer(number_integer_t v) override { return scalar(v); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
  bool string(string_t& v) override { return scalar(v); }
  bool binary(binary_t&) override { return scalar(nullptr); }
  bool start_object(std::size_t) override { return ++depth_ <= 1 || !done(); }
  bool end_object() override { return --depth_, !done(); }
  bool start_array(std::size_t) override { return ++depth_, !done(); }
  bool end_array() override { return --depth_, !done(); }
  bool key(string_t& k) override {
    if (depth_ == 1) key_ = k;
    return !done();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
  bool done() const { return has_id && has_schema && has_version; }

 private:
  bool scalar(const ks::Json& v) {
    if (depth_ == 1) {
      if (key_ == "submission_id" && v.is_string()) head.submission_id = v, has_id = true;
      if (key_ == "schema_version" && v.is_number_integer())
        head.schema_version = v.get<long long>(), has_schema = true;
      if (key_ == "app_version" && v.is_string()) head.app_version = v, has_version = true;
    }
    return !done();
  }
  int depth_ = 0;
  std::string key_;
};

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
  HeadReader reader;
  ks::Json::sax_parse(in, &reader, nlohmann::detail::input_format_t::json, false);
  if (!reader.done()) {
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
      {[](const std::string& status) { std::cout << status << std::endl; }, std::cerr});
  if (result.confirmed)
    std::cout << ks::format_submission_complete_message(result.submission_id, package.file_name)
              << std::endl;
  return result.confirmed ? 0 : 1;
}

const ks::tool::Register reg{{"submit",
                              {"PACKAGE_FILE"},
                              {{"--service", "ORIGIN"}, {"--ca-file", "FILE"}},
                              "upload a local submission package (access code on standard input)",
                              run_submit}};

}  // namespace
