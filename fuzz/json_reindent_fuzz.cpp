// Re-indenting compact JSON as bytes: whenever it takes a text, its output must be
// exactly what parsing and printing the text gives, also with a top-level member
// dropped; and a text it takes must parse.
#include "fuzz_support.hpp"
#include "support/json.hpp"
#include "support/json_reindent.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(ks::fuzz::as_text(data, size));
  std::string out;
  ks::ReindentTop top{.drop_key = "d", .capture_key = "user"};
  if (!ks::reindent_compact_json(out, text, 2, 1, &top)) {
    ks::fuzz::check(out.empty(), "a declined text leaves the output as it was");
    return 0;
  }
  auto parsed = ks::loads(text);
  ks::fuzz::check(parsed.has_value(), "a text taken parses");
  if (parsed->is_object()) {
    if (top.captured_found)
      ks::fuzz::check(parsed->contains("user") && ks::dumps(parsed->at("user")) == top.captured,
                      "the captured member is the parsed one");
    parsed->erase("d");
  }
  std::string expected;
  try {
    ks::append_indented(expected, *parsed, 2, 1);
  } catch (const ks::JsonDepthError&) {
    ks::fuzz::check(false, "a text taken is printable");
  }
  ks::fuzz::check(out == expected, "re-indented bytes equal the printed parse");
  return 0;
}
