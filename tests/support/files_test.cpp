#include "support/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "support/file_stream_writer.hpp"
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
  EXPECT_EQ(testing::list_folder(dir.path()), std::vector<std::string>{"s.json"});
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
  EXPECT_EQ(testing::list_folder(dir.path()), std::vector<std::string>{"settings.json"});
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
  EXPECT_EQ(testing::list_folder(dir / "elsewhere"), std::vector<std::string>{"target.json"});
}

// Several megabytes in pieces of every kind: small writes, text built in place (and
// some of it cut back), and pieces larger than the buffer, which the writing thread
// must not overtake.
std::string stream_pieces(FileStreamWriter& out, bool large_pieces = true) {
  std::string expected;
  for (int i = 0; i < 6000; ++i) {
    const std::string small = "line " + std::to_string(i) + "\n";
    out.write(small);
    expected += small;
    std::string& text = out.pending();
    const std::size_t mark = text.size();
    text.append(static_cast<std::size_t>(300 + i % 700), static_cast<char>('a' + i % 26));
    if (i % 5 == 0) {
      text.resize(mark);
    } else {
      expected.append(text, mark);
      out.settle();
    }
    if (large_pieces && i % 1500 == 0) {
      const std::string large(3 << 20, static_cast<char>('A' + i % 26));
      out.write(large);
      expected += large;
    }
  }
  return expected;
}

TEST(FileStreamWriter, PiecesArriveWholeAndInOrder) {
  testing::TempDir dir;
  const auto target = dir.write("big.json", "old");
  FileStreamWriter out(target);
  const std::string expected = stream_pieces(out);
  EXPECT_EQ(dir.read("big.json"), "old");  // nothing replaced before the commit
  out.commit();
  EXPECT_TRUE(dir.read("big.json") == expected);
  EXPECT_EQ(testing::list_folder(dir.path()), std::vector<std::string>{"big.json"});
}

// A write refused by the system in the writing thread (the file size limit is met
// in the first buffer's piece) surfaces in the caller, and the old file stays.
TEST(FileStreamWriter, AFailedWriteIsReportedAndTheTargetKept) {
  testing::TempDir dir;
  const auto target = dir.write("big.json", "old");
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit limit = old_limit;
  limit.rlim_cur = 1 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  bool failed = false;
  bool reached_commit = false;  // the failure is reported at a later piece already
  try {
    FileStreamWriter out(target);
    stream_pieces(out, false);
    reached_commit = true;
    out.commit();
  } catch (const FileError& e) {
    failed = true;
    EXPECT_NE(std::string(e.what()).find("big.json"), std::string::npos) << e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(reached_commit);
  EXPECT_EQ(dir.read("big.json"), "old");
  EXPECT_EQ(testing::list_folder(dir.path()), std::vector<std::string>{"big.json"});
}

// Clean-up takes only files that carry the program's own mark, the very mark its
// writer leaves when killed; look-alikes of the user's stay.
TEST(Files, StaleTemporaryFilesAreRemovedAndNothingElse) {
  testing::TempDir dir;
  std::string left_by_writer;
  {
    FileStreamWriter killed(dir / "settings.json", FileSync::skip);
    for (const auto& name : testing::list_folder(dir.path())) left_by_writer = name;
  }
  ASSERT_FALSE(left_by_writer.empty());
  for (const std::string& name :
       {left_by_writer, std::string(".keystave_last_state.json.keystave-tmp-000000"),
        std::string("settings.json"), std::string(".settings.json.tmp-Ab3xY9"),
        std::string(".my-notes.txt.tmp-draft1"), std::string(".settings.json.keystave-tmp-short"),
        std::string("notes.keystave-tmp-Ab3xY9"), std::string(".hidden"),
        std::string("keystave_self_test.tmp")})
    dir.write(name, "x");
  remove_stale_temporary_files(dir.path());
  EXPECT_EQ(testing::list_folder(dir.path()),
            (std::vector<std::string>{".hidden", ".my-notes.txt.tmp-draft1",
                                      ".settings.json.keystave-tmp-short",
                                      ".settings.json.tmp-Ab3xY9", "keystave_self_test.tmp",
                                      "notes.keystave-tmp-Ab3xY9", "settings.json"}));
}

// An export into a folder of the user's cleans what an earlier, killed export of the
// same file left there, and nothing else.
TEST(Files, LeftoversOfOneFileAreRemovedAndNothingElse) {
  testing::TempDir dir;
  for (const char* name :
       {".sessions.csv.keystave-tmp-Ab3xY9", ".sessions.csv.keystave-tmp-000000",
        ".other.csv.keystave-tmp-Ab3xY9", ".sessions.csv.tmp-Ab3xY9", "sessions.csv"})
    dir.write(name, "x");
  remove_stale_temporary_files_of(dir / "sessions.csv");
  EXPECT_EQ(testing::list_folder(dir.path()),
            (std::vector<std::string>{".other.csv.keystave-tmp-Ab3xY9", ".sessions.csv.tmp-Ab3xY9",
                                      "sessions.csv"}));
}

// A disk that fills part way through an append: the file is cut back to what it held,
// so the next append starts on a whole line. The size limit stands in for a full disk.
TEST(Files, AFailedAppendLeavesNoPartOfTheLine) {
  const struct { const char* before; } cases[] = {{"{\"a\": 1}\n"}, {"{\"a\": 1}\n{\"torn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    testing::TempDir dir;
    const auto p = dir.write("log.jsonl", c.before);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit limit = old_limit;
    limit.rlim_cur = std::string_view(c.before).size() + 5;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool failed = false;
    try {
      append_line(p, "{\"b\": \"a record longer than the room left\"}");
    } catch (const FileError& e) {
      failed = std::string(e.what()).find("File too large") != std::string::npos;
    }
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(dir.read("log.jsonl"), c.before);
    append_line(p, "{\"c\": 3}");
    EXPECT_EQ(dir.read("log.jsonl"), std::string(c.before) +
                                         (std::string_view(c.before).ends_with('\n') ? "" : "\n") +
                                         "{\"c\": 3}\n");
  }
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
