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
                    users.push_back(record_user(r).value_or("no profile"));
                    return true;
                  }});
  EXPECT_EQ(users, (std::vector<std::string>{"Guest", "Ann"}));
}

// Only a missing "user" means Guest; a present one that is not a text names no profile.
TEST(JsonLines, RecordUserIsATextOrNone) {
  EXPECT_EQ(record_user(Json::object()), "Guest");
  EXPECT_EQ(record_user(Json{{"user", "null"}}), "null");
  for (const Json& user : {Json(nullptr), Json(7), Json::array({"Ann"}), Json(false)})
    EXPECT_EQ(record_user(Json{{"user", user}}), std::nullopt) << dumps(user);
}

// A FIFO (or a device) where a data file belongs must never hang or be replaced.
TEST(Files, NonRegularFilesAreRefusedWithoutBlocking) {
  testing::TempDir dir;
  const auto fifo = dir / "settings.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto no_op = [](std::string_view) { return true; };
  EXPECT_THROW(read_file(fifo), FileError);
  EXPECT_THROW(read_lines(fifo), FileError);
  EXPECT_THROW(for_each_line_reverse(fifo, no_op), FileError);
  EXPECT_THROW(append_line(fifo, "{}"), FileError);
  EXPECT_THROW(replace_file_atomically(fifo, "{}"), FileError);
  try {
    read_file(fifo);
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Not a regular file: '" + fifo.string() + "'");
  }
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST(Files, ReplaceKeepsTheModeAndReplacesASymlinksTarget) {
  testing::TempDir dir;
  const auto real = dir.write("real.json", "old");
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  replace_file_atomically(real, "new");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  std::filesystem::create_directory(dir / "elsewhere");
  const auto target = dir.write("elsewhere/target.json", "old");
  std::filesystem::create_symlink("elsewhere/target.json", dir / "link.json");
  replace_file_atomically(dir / "link.json", "through the link");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
  EXPECT_EQ(dir.read("elsewhere/target.json"), "through the link");
  EXPECT_EQ(list_folder(dir / "elsewhere"), std::vector<std::string>{"target.json"});
}

TEST(Files, StaleTemporaryFilesAreRemovedAndNothingElse) {
  testing::TempDir dir;
  for (const char* name :
       {".settings.json.tmp-Ab3xY9", ".keystave_last_state.json.tmp-000000", "settings.json",
        ".settings.json.tmp-short", "notes.tmp-Ab3xY9", ".hidden", "keystave_self_test.tmp"})
    dir.write(name, "x");
  remove_stale_temporary_files(dir.path());
  EXPECT_EQ(
      list_folder(dir.path()),
      (std::vector<std::string>{".hidden", ".settings.json.tmp-short", "keystave_self_test.tmp",
                                "notes.tmp-Ab3xY9", "settings.json"}));
}

// A line beyond the limit (an unterminated tail, or one in the middle) reaches the
// reader as one line that no JSON reader accepts; the lines around it are intact.
TEST(Files, OverlongLinesArriveAsOneUnreadableLine) {
  testing::TempDir dir;
  const std::string huge(kMaxLineBytes + 3'000'000, 'x');
  const auto p = dir.write("s.json", "{\"n\": 1}\n" + huge + "\n{\"n\": 2}\n" + huge);
  const std::vector<std::string> expected{"{\"n\": 1}", std::string(kOverlongLine), "{\"n\": 2}",
                                          std::string(kOverlongLine)};
  EXPECT_EQ(read_lines(p), expected);
  std::vector<std::string> reversed;
  for_each_line_reverse(p, [&](std::string_view line) {
    reversed.emplace_back(line);
    return true;
  });
  EXPECT_EQ(reversed, std::vector<std::string>(expected.rbegin(), expected.rend()));
  EXPECT_FALSE(loads(kOverlongLine));
}

}  // namespace
}  // namespace ks
