// keystave-data fmt: re-writes JSON documents in KeyStave's file format.
#include <charconv>
#include <iostream>
#include <string>

#include "command.hpp"
#include "support/json.hpp"

namespace {

// -1 selects compact output; only an explicit --indent gives indented output.
int run_fmt(const ks::tool::Args& args) {
  int indent = -1;
  if (args.has("--indent")) {
    const std::string text = args.value("--indent");
    // from_chars accepts no leading '+' or white space and stops at the first non-digit, so "4x"
    // leaves end short of the text's end and is refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), indent);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || indent < 0 ||
        indent > 64) {
      std::cerr << "keystave-data fmt: --indent takes a whole number from 0 to 64\n";
      return 2;
    }
  }
  int status = 0;
  std::string line;
  std::size_t number = 0;
  // Each line is a separate document. A bad line is reported by its 1-based number and skipped,
  // the rest are still written, and the exit status becomes 1.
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

const ks::tool::Register reg{{"fmt",
                              {},
                              {{"--indent", "N"}},
                              "one JSON document per input line, written in the file format",
                              run_fmt}};

}  // namespace
