#include <gtest/gtest.h>

#include "run_tool.hpp"
#include "support/json_lines.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

std::string expected_output(const std::vector<Json>& vectors, const char* key) {
  std::string out;
  for (const auto& v : vectors) out += v[key].get<std::string>() + "\n";
  return out;
}

// The reference bytes come from CPython's json.dumps (tests/fixtures/make_json_vectors.py).
TEST(FmtTool, WritesPythonBytesCompactAndIndented) {
  const auto vectors = load_json_lines(KEYSTAVE_FIXTURES_DIR "/json_vectors.jsonl");
  testing::TempDir dir;
  std::string input;
  for (const auto& v : vectors) input += v["input"].get<std::string>() + "\n";
  const auto in = dir.write("in.jsonl", input);

  auto compact = testing::run_keystave_data("fmt", in.string());
  EXPECT_EQ(compact.status, 0) << compact.err;
  EXPECT_EQ(compact.out, expected_output(vectors, "compact"));
  auto indented = testing::run_keystave_data("fmt --indent 4", in.string());
  EXPECT_EQ(indented.out, expected_output(vectors, "indent4"));
}

TEST(FmtTool, BadLineIsNamedAndTheRestStillWritten) {
  testing::TempDir dir;
  const auto in = dir.write("in.jsonl", "[1,2]\n{broken\n{\"a\":1.50}\n");
  auto result = testing::run_keystave_data("fmt", in.string());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "[1, 2]\n{\"a\": 1.5}\n");
  EXPECT_NE(result.err.find("line 2"), std::string::npos) << result.err;
  EXPECT_EQ(testing::run_keystave_data("fmt --indent x", in.string()).status, 2);
}

}  // namespace
}  // namespace ks
