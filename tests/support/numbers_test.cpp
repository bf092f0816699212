/*
 * Checks number formatting and rounding against CPython and against integer limits. Fixture rows
 * give, for each decimal text, the repr-style format_float output, the one-decimal format_speed
 * output, and round() at several digit counts. Named cases pin half-even rounding on binary values
 * and the switch to exponent notation; checked_integer truncates toward zero and refuses NaN,
 * infinities and values outside long long.
 */
#include "support/numbers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "support/json_lines.hpp"

namespace ks {
namespace {

// Reference values from CPython's repr, round and '%.1f' (tests/fixtures/make_json_vectors.py).
TEST(Numbers, AgreeWithPythonOnEveryVector) {
  const auto vectors = load_json_lines(KEYSTAVE_FIXTURES_DIR "/number_vectors.jsonl");
  ASSERT_GE(vectors.size(), 30u);
  for (const auto& v : vectors) {
    const std::string text = v["x"];
    // Parsed from the fixture's text, so the double is the one that text denotes.
    const double x = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(format_float(x), v["repr"].get<std::string>()) << text;
    EXPECT_EQ(format_speed(x), v["fixed1"].get<std::string>()) << text;
    // Keys are digit counts held as strings, each mapped to the expected printed result.
    for (const auto& [digits, expected] : v["round"].items()) {
      EXPECT_EQ(format_float(round_half_even(x, std::stoi(digits))), expected.get<std::string>())
          << "round(" << text << ", " << digits << ")";
    }
  }
}

TEST(Numbers, NamedCasesFromTheConventions) {
  // 2.675 is stored a little below itself, so it rounds down; 0.125 is an exact tie and goes to
  // the even 0.12.
  EXPECT_EQ(round_half_even(2.675, 2), 2.67);
  EXPECT_EQ(round_half_even(0.125, 2), 0.12);
  EXPECT_EQ(format_float(0.75), "0.75");
  EXPECT_EQ(format_float(2.0), "2.0");
  EXPECT_EQ(format_float(1e16), "1e+16");
  EXPECT_EQ(format_float(1e15), "1000000000000000.0");
  EXPECT_EQ(format_float(1e-5), "1e-05");
  EXPECT_EQ(format_float(0.1 + 0.2), "0.30000000000000004");
}

TEST(Numbers, IntegersOutOfRangeAreRefusedNotCast) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    std::optional<long long> integer;
  };
  // 2^63 is one past the long long maximum and is refused, while -2^63 is exactly the minimum and
  // is kept.
  const std::vector<Case> cases = {
      {2.9, 2},
      {-2.9, -2},
      {1e30, std::nullopt},
      {-1e30, std::nullopt},
      {9223372036854775808.0, std::nullopt},  // 2^63
      {-9223372036854775808.0, std::numeric_limits<long long>::min()},
      {inf, std::nullopt},
      {nan, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(checked_integer(c.x), c.integer) << c.x;
}

}  // namespace
}  // namespace ks
