// keystave-data's command line, run in-process with arguments taken from the input (one
// argument per line, the first naming the command). Every argument list must end in an
// exit status, never a crash or an exit of the process.
//
// The run is kept inside a scratch folder: arguments naming a path with a folder are not
// run, simulate always writes one sentence to a fixed output there, and standard input
// is empty. The folder holds a small session file, "sessions.json", for the commands
// that read one.
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "fuzz_support.hpp"

int keystave_data_main(int argc, char** argv);

namespace {

const std::string SESSIONS = "sessions.json";
std::string g_sessions;  // the session file's bytes, restored before every run

int run_tool(std::vector<std::string> args) {
  args.insert(args.begin(), "keystave-data");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::cin.clear();
  return keystave_data_main(static_cast<int>(args.size()), argv.data());
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// simulate's output and length are fixed: the input's own choices of them are dropped.
std::vector<std::string> bounded_simulation(const std::vector<std::string>& args) {
  static const std::vector<std::string> fixed{"--out", "--sentences", "--debug-log"};
  std::vector<std::string> out{args[0], "--out",
                               (ks::fuzz::scratch_folder() / "simulated.json").string(),
                               "--sentences", "1"};
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (std::find(fixed.begin(), fixed.end(), args[i]) != fixed.end()) {
      ++i;
      continue;
    }
    out.push_back(args[i]);
  }
  return out;
}

void reset_scratch_folder() {
  ks::fuzz::clear_scratch_folder();
  ks::fuzz::write_file(SESSIONS, g_sessions);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::freopen("/dev/null", "r", stdin) || chdir(ks::fuzz::scratch_folder().c_str()) != 0) {
    std::perror("keystave fuzz: setting up the scratch folder");
    std::abort();
  }
  ks::fuzz::silence_console();
  const int made = run_tool({"simulate", "--out", SESSIONS, "--sentences", "2", "--seed", "7"});
  const auto bytes = ks::fuzz::scratch_folder() / SESSIONS;
  std::ifstream in(bytes, std::ios::binary);
  g_sessions.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  ks::fuzz::check(made == 0 && !g_sessions.empty(), "the seed session file is simulated");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = split_lines(ks::fuzz::as_text(data, size));
  for (const auto& arg : args)
    if (arg.find('/') != std::string::npos || arg.find('\0') != std::string::npos) return -1;
  if (!args.empty() && args[0] == "simulate") args = bounded_simulation(args);
  reset_scratch_folder();
  const int status = run_tool(args);
  ks::fuzz::check(status >= 0 && status <= 2, "the tool ends with status 0, 1 or 2");
  return 0;
}
