#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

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

}  // namespace ks::tool

namespace {

using ks::tool::Command;

void print_usage(std::ostream& out) {
  out << "usage: keystave-data COMMAND [ARGS]\n\ncommands:\n";
  for (const auto& c : ks::tool::registry())
    out << "  " << ks::tool::usage_of(c) << "   " << c.summary << "\n";
}

// What CLI11 read for one command, and the options it made for it.
struct Reading {
  const Command* command = nullptr;
  CLI::App* app = nullptr;
  std::vector<CLI::Option*> positional;  // in the command's order
  std::vector<CLI::Option*> options;     // in the command's order
};

// A name of several words ("collect codes add") is a subcommand of a subcommand; the
// words between the first and the last name a group that only holds subcommands.
struct Group {
  std::string path;  // "collect codes"
  CLI::App* app = nullptr;
};

// The app for all but the last word of `name`: an earlier command's, or a group made now.
CLI::App* parent_of(CLI::App& root, const std::string& name, std::vector<Group>& groups) {
  CLI::App* at = &root;
  std::string path;
  for (std::size_t start = 0, space; (space = name.find(' ', start)) != std::string::npos;
       start = space + 1) {
    const std::string word = name.substr(start, space - start);
    path += (path.empty() ? "" : " ") + word;
    CLI::App* next = nullptr;
    for (CLI::App* sub : at->get_subcommands([&](CLI::App* a) { return a->get_name() == word; }))
      next = sub;
    if (!next) {
      next = at->add_subcommand(word);
      next->set_help_flag("--help");
      next->allow_extras();
      groups.push_back({path, next});
    }
    at = next;
  }
  return at;
}

// Every option is declared to take at most one value and to be given any number of
// times, so that CLI11 reads without throwing and the refusals below say, in the
// tool's own words, what was wrong.
Reading declare(CLI::App& root, const Command& command, std::vector<Group>& groups) {
  CLI::App* parent = parent_of(root, command.name, groups);
  const std::string word = command.name.substr(command.name.rfind(' ') + 1);
  Reading r{&command, parent->add_subcommand(word, command.summary), {}, {}};
  r.app->set_help_flag("--help");
  r.app->allow_extras();
  for (const std::string& name : command.positional)
    r.positional.push_back(r.app->add_option(name)->expected(1));
  for (const auto& o : command.options) {
    CLI::Option* option =
        o.value_name.empty() ? r.app->add_flag(o.name) : r.app->add_option(o.name)->expected(0, 1);
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    r.options.push_back(option->type_name(o.value_name));
  }
  return r;
}

// The arguments as the command takes them, or the text of the first refusal.
std::optional<ks::tool::Args> arguments_of(const Reading& r, std::string& error) {
  ks::tool::Args args;
  for (std::size_t i = 0; i < r.options.size(); ++i) {
    const auto& declared = r.command->options[i];
    const std::vector<std::string>& values = r.options[i]->results();
    if (values.empty()) continue;
    if (values.size() > 1) {
      error = "option " + declared.name + " given twice";
      return std::nullopt;
    }
    // A flag reads as "true"; any other value came with "=".
    if (declared.value_name.empty() && values[0] != "true") {
      error = "option " + declared.name + " takes no value";
      return std::nullopt;
    }
    // An option followed by another option, or by nothing, reads as an empty value.
    if (!declared.value_name.empty() && values[0].empty()) {
      error = "option " + declared.name + " needs a value (" + declared.value_name + ")";
      return std::nullopt;
    }
    args.given[declared.name] = declared.value_name.empty() ? "" : values[0];
  }
  for (const std::string& extra : r.app->remaining()) {
    if (extra.size() >= 2 && extra.front() == '-') {
      error = "unknown option " + extra.substr(0, extra.find('='));
      return std::nullopt;
    }
  }
  for (const auto& o : r.command->options) {
    if (o.required && !args.has(o.name)) {
      error = "option " + o.name + " is required";
      return std::nullopt;
    }
  }
  for (std::size_t i = 0; i < r.positional.size(); ++i) {
    if (r.positional[i]->count() == 0) {
      error = "missing " + r.command->positional[i];
      return std::nullopt;
    }
    args.positional.push_back(r.positional[i]->results().front());
  }
  if (!r.app->remaining().empty()) {
    error = "unexpected argument " + r.app->remaining().front();
    return std::nullopt;
  }
  return args;
}

int run(int argc, char** argv) {
  auto& commands = ks::tool::registry();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  CLI::App root{"KeyStave's companion command line", "keystave-data"};
  root.require_subcommand(0, 1);
  root.allow_extras();
  std::vector<Reading> readings;
  std::vector<Group> groups;
  // Sorted by name, a command comes before those under it.
  for (const auto& c : commands) readings.push_back(declare(root, c, groups));
  auto print_group = [&](const Group& g, std::ostream& out) {
    out << "usage:\n";
    for (const auto& c : commands)
      if (c.name.starts_with(g.path + " "))
        out << "  keystave-data " << ks::tool::usage_of(c) << "\n";
  };
  // A group read without one of its subcommands.
  auto bare_group = [&]() -> const Group* {
    for (const auto& g : groups) {
      if (!g.app->parsed()) continue;
      bool below = false;
      for (const auto& r : readings)
        below = below || (r.app->parsed() && r.command->name.starts_with(g.path + " "));
      if (!below) return &g;
    }
    return nullptr;
  };

  const Reading* chosen = nullptr;
  try {
    root.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    for (const auto& r : readings)
      if (r.app->parsed()) chosen = &r;
    if (const Group* g = bare_group()) {
      print_group(*g, std::cout);
    } else if (!chosen) {
      print_usage(std::cout);
    } else {
      std::cout << "usage: keystave-data " << ks::tool::usage_of(*chosen->command) << "\n  "
                << chosen->command->summary << "\n";
    }
    return 0;
  } catch (const CLI::ParseError& e) {
    // Every argument is declared so that reading cannot fail; should it, say why.
    std::cerr << "keystave-data: " << e.what() << "\n";
    print_usage(std::cerr);
    return 2;
  }
  for (const auto& r : readings)
    if (r.app->parsed()) chosen = &r;
  if (!root.remaining().empty()) {
    std::cerr << "keystave-data: unknown command '" << root.remaining().front() << "'\n";
    print_usage(std::cerr);
    return 2;
  }
  if (const Group* g = bare_group()) {
    // "--store codes" reads as the group, not as the option's value: say so.
    const std::string word = g->path.substr(g->path.rfind(' ') + 1);
    for (const auto& r : readings) {
      if (!r.app->parsed() || !g->path.starts_with(r.command->name + " ")) continue;
      for (std::size_t i = 0; i < r.options.size(); ++i) {
        const auto& values = r.options[i]->results();
        if (!r.command->options[i].value_name.empty() && values.size() == 1 && values[0].empty()) {
          std::cerr << "keystave-data " << r.command->name << ": option "
                    << r.command->options[i].name << " needs a value; a value named '" << word
                    << "' is written " << r.command->options[i].name << "=" << word << "\n";
          return 2;
        }
      }
    }
    std::cerr << "keystave-data " << g->path << ": choose a command\n";
    print_group(*g, std::cerr);
    return 2;
  }
  if (!chosen) {
    print_usage(std::cerr);
    return 2;
  }
  std::string error;
  // Options given to a command above the chosen one would be dropped unseen.
  for (const auto& r : readings) {
    if (&r == chosen || !r.app->parsed()) continue;
    for (CLI::Option* o : r.options)
      if (o->count() > 0)
        error = "option " + o->get_name() + " belongs to '" + r.command->name + "'";
    if (!r.app->remaining().empty()) error = "unexpected argument " + r.app->remaining().front();
  }
  auto args = error.empty() ? arguments_of(*chosen, error) : std::nullopt;
  if (!args) {
    const std::string& name = chosen->command->name;
    std::cerr << "keystave-data " << name << ": " << error << "\n"
              << "usage: keystave-data " << ks::tool::usage_of(*chosen->command) << "\n";
    return 2;
  }
  return chosen->command->run(*args);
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
