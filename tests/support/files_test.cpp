#include "support/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/json_lines.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

TEST(Files, AppendRepairsATornLastLine) {
  testing::TempDir dir;
  const auto p = dir.write("log.jsonl", "{\"a\": 1}\n{\"b\": 2");  // torn by a crash
  append_line(p, "{\"c\": 3}");
  EXPECT_EQ(dir.read("log.jsonl"), "{\"a\": 1}\n{\"b\": 2\n{\"c\": 3}\n");
  append_line(dir / "new.jsonl", "x");
  EXPECT_EQ(dir.read("new.jsonl"), "x\n");
}

TEST(Files, ReplaceIsWholeAndLeavesNoTemporaryFile) {
  testing::TempDir dir;
  replace_file_atomically(dir / "s.json", "first version, long");
  replace_file_atomically(dir / "s.json", "second");
  EXPECT_EQ(dir.read("s.json"), "second");
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"s.json"});
}

TEST(Files, FailuresAreReportedNotSwallowed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  testing::TempDir dir;
  ::chmod(dir.path().c_str(), 0500);
  EXPECT_THROW(append_line(dir / "x", "y"), FileError);
  EXPECT_THROW(replace_file_atomically(dir / "x", "y"), FileError);
}

TEST(Files, WriteIntoMissingFolderThrows) {
  testing::TempDir dir;
  EXPECT_THROW(append_line(dir / "missing" / "x", "y"), FileError);
  EXPECT_THROW(replace_file_atomically(dir / "missing" / "x", "y"), FileError);
}

TEST(Files, ReadsLinesBothWays) {
  testing::TempDir dir;
  const auto p = dir.write("l.txt", "one\r\ntwo\n\nthree");
  EXPECT_EQ(read_lines(p), (std::vector<std::string>{"one", "two", "", "three"}));
  std::vector<std::string> reversed;
  for_each_line_reverse(p, [&](std::string_view l) {
    reversed.emplace_back(l);
    return true;
  });
  EXPECT_EQ(reversed, (std::vector<std::string>{"three", "", "two", "one"}));
  EXPECT_TRUE(read_lines(dir / "missing").empty());
  EXPECT_FALSE(read_file(dir / "missing"));
}

TEST(Files, ReverseReadCrossesBlockBoundaries) {
  testing::TempDir dir;
  std::string content;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string line(static_cast<std::size_t>(100 + i % 900), static_cast<char>('a' + i % 26));
    line += std::to_string(i);
    content += line + "\n";
    expected.insert(expected.begin(), line);
  }
  const auto p = dir.write("big.txt", content);  // about 1.6 MB: several blocks
  std::vector<std::string> got;
  for_each_line_reverse(p, [&](std::string_view l) {
    got.emplace_back(l);
    return true;
  });
  EXPECT_EQ(got, expected);
}

TEST(JsonLines, CommonReadingRule) {
  testing::TempDir dir;
  const auto p =
      dir.write("s.json", "{\"user\": \"Ann\", \"n\": 1}\n\n  garbage\n42\n{\"n\": 2}  \r\n");
  std::vector<int> forward;
  std::vector<std::size_t> bad;
  read_json_lines(p, LineOrder::file_order,
                  {[&](Json& r, std::size_t) {
                     forward.push_back(r["n"]);
                     return true;
                   },
                   [&](std::size_t line) { bad.push_back(line); }});
  EXPECT_EQ(forward, (std::vector<int>{1, 2}));
  EXPECT_EQ(bad, (std::vector<std::size_t>{3}));  // the bare number is skipped silently
  std::vector<std::string> users;
  read_json_lines(p, LineOrder::newest_first, {[&](Json& r, std::size_t) {
                    users.push_back(record_user(r));
                    return true;
                  }});
  EXPECT_EQ(users, (std::vector<std::string>{"Guest", "Ann"}));
}

}  // namespace
}  // namespace ks
