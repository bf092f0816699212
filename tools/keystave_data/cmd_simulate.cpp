// keystave-data simulate: runs the lesson flow without a window for a simulated typist
// and writes the data files the app would write.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "command.hpp"
#include "core/session_record.hpp"
#include "flow/typing_simulation.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace {

constexpr const char* USAGE =
    "usage: keystave-data simulate --out FILE [--sentences N] [--user NAME] [--seed S] "
    "[--wpm W] [--error-rate P] [--slow PAIR:SECONDS,...] [--baseline]\n";

std::optional<double> parse_number(const std::string& text) {
  try {
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    if (used != text.size()) return std::nullopt;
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

bool known_options_only(const std::vector<std::string>& args) {
  static const std::vector<std::string> known{"--out", "--sentences",  "--user", "--seed",
                                              "--wpm", "--error-rate", "--slow"};
  if (args.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < args.size(); i += 2)
    if (std::find(known.begin(), known.end(), args[i]) == known.end()) return false;
  return true;
}

std::optional<ks::SimulationOptions> parse_options(const std::vector<std::string>& args) {
  using ks::tool::option_value;
  const std::string out = option_value(args, "--out", "");
  if (!known_options_only(args) || out.empty()) return std::nullopt;
  const auto sentences = parse_number(option_value(args, "--sentences", "20"));
  const auto seed = parse_number(option_value(args, "--seed", "1"));
  const auto wpm = parse_number(option_value(args, "--wpm", "40"));
  const auto rate = parse_number(option_value(args, "--error-rate", "0.03"));
  const auto slow = parse_slow_pairs(option_value(args, "--slow", ""));
  if (!sentences || *sentences < 1 || !seed || *seed < 0 || !wpm || *wpm <= 0 || !rate ||
      *rate < 0 || *rate >= 1 || !slow)
    return std::nullopt;
  ks::SimulationOptions options;
  options.data_folder = std::filesystem::absolute(out).parent_path();
  options.sentences = static_cast<long long>(*sentences);
  options.user = ks::strip(option_value(args, "--user", "Guest"));
  options.seed = static_cast<std::uint64_t>(*seed);
  options.typist = {*wpm, *rate, *slow};
  return options.user.empty() ? std::nullopt : std::optional(options);
}

int run_simulate(const std::vector<std::string>& given) {
  // --baseline is the one option without a value.
  std::vector<std::string> args;
  bool baseline = false;
  for (const std::string& arg : given) {
    if (arg == "--baseline")
      baseline = true;
    else
      args.push_back(arg);
  }
  auto options = parse_options(args);
  if (!options) {
    std::cerr << USAGE;
    return 2;
  }
  options->baseline = baseline;
  // The flow writes typing_sessions.json in the data folder; another file name given with
  // --out is moved into that place for the run and back afterwards.
  const std::filesystem::path out =
      std::filesystem::absolute(ks::tool::option_value(args, "--out", ""));
  const std::filesystem::path sessions = ks::sessions_file_path(options->data_folder);
  try {
    std::filesystem::create_directories(options->data_folder);
    if (out != sessions && ks::file_exists(sessions)) {
      std::cerr << "keystave-data simulate: " << sessions.string()
                << " exists and would be mixed into " << out.string() << "\n";
      return 1;
    }
    if (out != sessions && ks::file_exists(out)) std::filesystem::rename(out, sessions);
    const auto started = std::chrono::steady_clock::now();
    const ks::SimulationResult result = ks::run_typing_simulation(*options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    if (out != sessions) std::filesystem::rename(sessions, out);
    std::cout << "simulated " << result.sentences << " sentences, " << result.records
              << " records in " << out.string() << " (" << took.count() << " s)\n";
  } catch (const std::exception& error) {
    std::cerr << "keystave-data simulate: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

const ks::tool::Register reg{
    {"simulate",
     "simulate --out FILE [--sentences N] [--user NAME] [--seed S] [--wpm W] [--error-rate P] "
     "[--slow PAIR:SECONDS,...] [--baseline]   type sentences through the lesson flow without a "
     "window, after the baseline check with --baseline",
     run_simulate}};

}  // namespace
