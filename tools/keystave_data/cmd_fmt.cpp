// keystave-data fmt: re-writes JSON documents in KeyStave's file format.
#include <iostream>
#include <string>

#include "command.hpp"
#include "support/json.hpp"

namespace {

int run_fmt(const std::vector<std::string>& args) {
  int indent = -1;
  const std::string indent_text = ks::tool::option_value(args, "--indent", "");
  if (!indent_text.empty()) {
    try {
      indent = std::stoi(indent_text);
    } catch (const std::exception&) {
      std::cerr << "keystave-data fmt: --indent takes a whole number\n";
      return 2;
    }
    if (indent < 0) {
      std::cerr << "keystave-data fmt: --indent takes a whole number of 0 or more\n";
      return 2;
    }
  }
  int status = 0;
  std::string line;
  std::size_t number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    auto value = ks::loads(line);
    if (!value) {
      std::cerr << "line " << number << ": not valid JSON\n";
      status = 1;
      continue;
    }
    std::cout << (indent < 0 ? ks::dumps(*value) : ks::dumps_indent(*value, indent)) << '\n';
  }
  return status;
}

const ks::tool::Register reg{
    {"fmt", "fmt [--indent N]   one JSON document per input line, written in the file format",
     run_fmt}};

}  // namespace
