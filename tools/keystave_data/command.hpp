#pragma once
// Subcommands of keystave-data register themselves from their own files.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace ks::tool {

struct Command {
  std::string name;
  std::string usage;  // one line shown by --help
  std::function<int(const std::vector<std::string>& args)> run;
};

std::vector<Command>& registry();

struct Register {
  explicit Register(Command command) { registry().push_back(std::move(command)); }
};

// Value of "--name VALUE" in args, or fallback. Removes nothing.
std::string option_value(const std::vector<std::string>& args, const std::string& name,
                         const std::string& fallback);
bool has_flag(const std::vector<std::string>& args, const std::string& name);
// Arguments that are neither options nor option values (options all take a value
// except those listed in flags).
std::vector<std::string> positional(const std::vector<std::string>& args,
                                    const std::vector<std::string>& flags = {});

}  // namespace ks::tool
