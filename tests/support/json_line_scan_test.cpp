// Reading a few members of a JSON line must skip and give exactly what a full
// parse of the stripped line gives.
#include "support/json_line_scan.hpp"

#include <gtest/gtest.h>

#include "support/random.hpp"
#include "support/text.hpp"
#include "testing/awkward_lines.hpp"
#include "testing/session_file_steps.hpp"
#include "testing/session_records.hpp"

namespace ks {
namespace {

// The members both readers are asked for; full_read copies the present ones into its object in
// this order.
constexpr std::string_view kKeys[] = {"user", "timestamp", "pattern_summary", "session_signals",
                                      "keystrokes"};

// Reference reader: strips the line, parses all of it, and names the same four outcomes as
// JsonLineKind, so a line of only whitespace gives "blank" and a bare number gives "not an
// object".
std::string full_read(const std::string& line) {
  const std::string stripped = strip(line);
  if (stripped.empty()) return "blank";
  const auto value = loads(stripped);
  if (!value) return "unparsable";
  if (!value->is_object()) return "not an object";
  // Only members of kKeys that the line really has are copied, so a missing key is absent from the
  // result rather than null.
  Json picked = Json::object();
  for (std::string_view key : kKeys)
    if (value->contains(std::string(key))) picked[std::string(key)] = (*value)[std::string(key)];
  return dumps(picked);
}

// Turns the scanner's kind and optional result into full_read's strings; a result that comes with
// a non-object kind gets its own string, so that pairing can never compare equal to the reference.
std::string fields_read(const std::string& line) {
  // If the scanner left kind untouched and gave nothing, this start value would yield "object
  // without fields", which full_read never returns, so the test would fail.
  JsonLineKind kind = JsonLineKind::object;
  const auto fields = read_json_line_fields(line, kKeys, &kind);
  switch (kind) {
    case JsonLineKind::blank:
      return fields ? "blank with fields" : "blank";
    case JsonLineKind::unparsable:
      return fields ? "unparsable with fields" : "unparsable";
    case JsonLineKind::not_object:
      return fields ? "not an object with fields" : "not an object";
    case JsonLineKind::object:
      return fields ? dumps(*fields) : "object without fields";
  }
  // Reached only when kind holds none of the four enumerators; the empty string matches no
  // reference result.
  return "";
}

TEST(JsonLineFields, MatchFullParseOnOddLines) {
  auto lines = testing::awkward_lines();
  for (const auto& line : testing::awkward_summary_lines()) lines.push_back(line);
  // A leading tab and a trailing CR must be stripped alike by strip and by the scanner.
  lines.push_back("\t{\"user\": \"Ana\", \"timestamp\": 1}\r");
  lines.push_back("{\"user\": \"Ana\", \"timestamp\": 1}\xe2\x80\x83");  // em space after
  // The line is streamed on failure, so the report shows which input differed.
  for (const std::string& line : lines) EXPECT_EQ(fields_read(line), full_read(line)) << line;
}

// Random edits of a realistic line reach the corners of the grammar.
TEST(JsonLineFields, MatchFullParseOnEditedLines) {
  // A fixed seed makes the 3000 edited lines the same on every run, so a failure can be repeated.
  SeededRandom random(77);
  auto parts = testing::realistic_session_record(random, "Ana", 1.7e9);
  // An empty object and a mixed, nested array give shapes outside kKeys that the scanner has to
  // skip over correctly.
  parts.set("pattern_history", Json::object());
  parts.set("pattern_candidates", Json::array({1, "two", Json::object({{"three", 3.5}})}));
  const std::string seed = parts.line();
  for (int round = 0; round < 3000; ++round) {
    const std::string line = testing::edited_line(random, seed);
    // ASSERT stops at the first mismatch instead of reporting every later edited line.
    ASSERT_EQ(fields_read(line), full_read(line)) << line;
  }
}

// One scan for the members of several readers gives each reader, its kind included,
// what its own scan gives, on every line the single pass or the parser decides.
TEST(JsonLineFields, OneScanForSeveralReadersGivesEachWhatItsOwnScanGives) {
  // Every key any reader below wants, so one scan of a line covers all of them.
  constexpr std::string_view kAll[] = {"timestamp",   "user",       "pattern_summary",
                                       "digraphs",    "keystrokes", "session_signals",
                                       "error_events"};
  // Subsets in different orders, a single key and an empty set, all drawn from kAll.
  const std::vector<std::vector<std::string_view>> readers = {
      {"user", "timestamp"},
      {"timestamp", "user", "pattern_summary"},
      {"keystrokes", "error_events", "user"},
      {"digraphs"},
      {}};
  auto lines = testing::awkward_lines();
  for (const auto& line : testing::awkward_summary_lines()) lines.push_back(line);
  SeededRandom random(78);
  const std::string seed = testing::realistic_session_record(random, "Ana", 1.7e9).line();
  for (int round = 0; round < 600; ++round) lines.push_back(testing::edited_line(random, seed));
  JsonLineFields shared(kAll);
  for (const std::string& line : lines) {
    // One scan per line; every reader then takes its members from that one result.
    shared.scan(line);
    for (const auto& keys : readers) {
      JsonLineKind own_kind = JsonLineKind::blank, shared_kind = JsonLineKind::blank;
      const auto own = read_json_line_fields(line, keys, &own_kind);
      const auto taken = shared.fields(keys, &shared_kind);
      ASSERT_EQ(shared_kind, own_kind) << line;
      ASSERT_EQ(taken.has_value(), own.has_value()) << line;
      if (own) {
        // Printed forms are compared, so member order and values must both agree.
        ASSERT_EQ(dumps(*taken), dumps(*own)) << line;
      }
    }
  }
}

}  // namespace
}  // namespace ks
