#pragma once
// Subcommands of keystave-data register themselves from their own files, each with the
// arguments it takes; main reads every command line against that with CLI11, so every
// subcommand refuses unknown options and options without their value alike.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ks::tool {

struct Option {
  std::string name;        // "--user"
  std::string value_name;  // "NAME"; empty for an option that takes no value
  bool required = false;
};

// A command line read against a command's options.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> given;  // option -> value ("" for one without value)

  bool has(const std::string& name) const { return given.count(name) > 0; }
  std::string value(const std::string& name, const std::string& fallback = "") const;
};

struct Command {
  std::string name;
  std::vector<std::string> positional;  // names of the positional arguments, all required
  std::vector<Option> options;
  std::string summary;  // what the command does, shown after its usage
  std::function<int(const Args& args)> run;
};

std::vector<Command>& registry();

struct Register {
  explicit Register(Command command) { registry().push_back(std::move(command)); }
};

// "name POSITIONAL [--option VALUE] ..." for usage texts.
std::string usage_of(const Command& command);

}  // namespace ks::tool
