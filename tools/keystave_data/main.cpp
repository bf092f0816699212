#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "command.hpp"

namespace ks::tool {

std::vector<Command>& registry() {
  static std::vector<Command> commands;
  return commands;
}

std::string Args::value(const std::string& name, const std::string& fallback) const {
  const auto it = given.find(name);
  return it == given.end() ? fallback : it->second;
}

std::string usage_of(const Command& command) {
  std::string out = command.name;
  for (const std::string& p : command.positional) out += " " + p;
  for (const Option& o : command.options) {
    const std::string text = o.value_name.empty() ? o.name : o.name + " " + o.value_name;
    out += o.required ? " " + text : " [" + text + "]";
  }
  return out;
}

std::optional<Args> parse_args(const Command& command, const std::vector<std::string>& args,
                               std::string& error) {
  Args parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg.rfind("-", 0) != 0) {
      parsed.positional.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inline_value;
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const auto option = std::find_if(command.options.begin(), command.options.end(),
                                     [&](const Option& o) { return o.name == name; });
    if (option == command.options.end()) {
      error = "unknown option " + name;
      return std::nullopt;
    }
    if (parsed.has(name)) {
      error = "option " + name + " given twice";
      return std::nullopt;
    }
    if (option->value_name.empty()) {
      if (inline_value) {
        error = "option " + name + " takes no value";
        return std::nullopt;
      }
      parsed.given[name] = "";
      continue;
    }
    if (!inline_value) {
      // A following option is never taken for the value.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = "option " + name + " needs a value (" + option->value_name + ")";
        return std::nullopt;
      }
      inline_value = args[++i];
    }
    parsed.given[name] = *inline_value;
  }
  for (const Option& o : command.options) {
    if (o.required && !parsed.has(o.name)) {
      error = "option " + o.name + " is required";
      return std::nullopt;
    }
  }
  if (parsed.positional.size() != command.positional.size()) {
    error = parsed.positional.size() < command.positional.size()
                ? "missing " + command.positional[parsed.positional.size()]
                : "unexpected argument " + parsed.positional[command.positional.size()];
    return std::nullopt;
  }
  return parsed;
}

}  // namespace ks::tool

namespace {

void print_usage(std::ostream& out) {
  out << "usage: keystave-data COMMAND [ARGS]\n\ncommands:\n";
  for (const auto& c : ks::tool::registry())
    out << "  " << ks::tool::usage_of(c) << "   " << c.summary << "\n";
}

int run(int argc, char** argv) {
  auto& commands = ks::tool::registry();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  if (argc < 2) {
    print_usage(std::cerr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h") {
    print_usage(std::cout);
    return 0;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const auto& c : commands) {
    if (c.name != name) continue;
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
      std::cout << "usage: keystave-data " << ks::tool::usage_of(c) << "\n  " << c.summary << "\n";
      return 0;
    }
    std::string error;
    const auto parsed = ks::tool::parse_args(c, args, error);
    if (!parsed) {
      std::cerr << "keystave-data " << name << ": " << error << "\n"
                << "usage: keystave-data " << ks::tool::usage_of(c) << "\n";
      return 2;
    }
    return c.run(*parsed);
  }
  std::cerr << "keystave-data: unknown command '" << name << "'\n";
  print_usage(std::cerr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard stream would be taken by the next file opened, and output meant
  // for it would land in that file: keep the slots filled while nothing reaches them.
  bool stdout_closed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    if (fd == 1) stdout_closed = true;
    const int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) ::dup2(null_fd, fd), ::close(null_fd);
  }
  int status = run(argc, argv);
  // Output that never arrived (a full disk, a closed or broken stdout) is a failure,
  // whatever the command concluded.
  std::cout.flush();
  errno = 0;
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written || stdout_closed) {
    const int err = stdout_closed ? EBADF : errno;
    std::cerr << "keystave-data: could not write the output"
              << (err != 0 ? std::string(": ") + std::strerror(err) : std::string()) << "\n";
    if (status == 0) status = 1;
  }
  return status;
}
