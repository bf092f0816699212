#include <algorithm>
#include <iostream>

#include "command.hpp"

namespace ks::tool {

std::vector<Command>& registry() {
  static std::vector<Command> commands;
  return commands;
}

std::string option_value(const std::vector<std::string>& args, const std::string& name,
                         const std::string& fallback) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) return args[i + 1];
  return fallback;
}

bool has_flag(const std::vector<std::string>& args, const std::string& name) {
  return std::find(args.begin(), args.end(), name) != args.end();
}

std::vector<std::string> positional(const std::vector<std::string>& args,
                                    const std::vector<std::string>& flags) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].rfind("--", 0) == 0) {
      if (std::find(flags.begin(), flags.end(), args[i]) == flags.end()) ++i;
      continue;
    }
    out.push_back(args[i]);
  }
  return out;
}

}  // namespace ks::tool

int main(int argc, char** argv) {
  auto& commands = ks::tool::registry();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  auto usage = [&](std::ostream& out) {
    out << "usage: keystave-data COMMAND [ARGS]\n\ncommands:\n";
    for (const auto& c : commands) out << "  " << c.usage << "\n";
  };
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    usage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  const std::string name = argv[1];
  for (const auto& c : commands) {
    if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::cerr << "keystave-data: unknown command '" << name << "'\n";
  usage(std::cerr);
  return 2;
}
