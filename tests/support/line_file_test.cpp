// Lines read by offset, forward and backward, must be the lines the plain line
// readers give, across block boundaries and with or without a final break.
#include "support/line_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <stop_token>
#include <thread>

#include "support/files.hpp"
#include "support/random.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Drops one trailing CR, so a line that ended in CR LF compares equal to the expected line without
// it.
std::string without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

// Collects the lines between byte offsets from and to, in file order.
std::vector<std::string> forward(const LineFile& file, std::uint64_t from, std::uint64_t to) {
  std::vector<std::string> lines;
  file.for_each_line(from, to, [&](std::string_view line) { lines.push_back(without_cr(line)); });
  return lines;
}

// Collects lines going back from offset to; the callback returns false once most lines are held,
// which stops the walk early, and SIZE_MAX means no limit.
std::vector<std::string> backward(const LineFile& file, std::uint64_t to,
                                  std::size_t most = SIZE_MAX) {
  std::vector<std::string> lines;
  file.for_each_line_backward(to, [&](std::string_view line) {
    lines.push_back(without_cr(line));
    return lines.size() < most;
  });
  return lines;
}

// Reference for backward order: the plain reverse reader over the whole file, which never stops
// early.
std::vector<std::string> plain_reverse(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  for_each_line_reverse(path, [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

// Short and long lines (some longer than a read block), CR LF endings, empty lines.
std::string mixed_text(bool final_break) {
  SeededRandom random(5);
  std::string text;
  for (int i = 0; i < 40; ++i) {
    const std::size_t length = i % 13 == 5 ? 4'500'000 + random.index(100) : random.index(300);
    text += std::string(length, static_cast<char>('a' + random.index(26)));
    // About one line in five ends with CR LF.
    text += random.roll() < 0.2 ? "\r\n" : "\n";
  }
  // "last" is 4 bytes, so without a final break the committed end is size - 4.
  text += "last";
  if (final_break) text += "\n";
  return text;
}

TEST(LineFile, ReadsTheLinesOfThePlainReadersBothWays) {
  testing::TempDir dir;
  for (bool final_break : {true, false}) {
    const auto path = dir.write("lines.txt", mixed_text(final_break));
    auto file = LineFile::open(path);
    ASSERT_TRUE(file);
    const auto lines = read_lines(path);
    EXPECT_EQ(forward(*file, 0, file->stamp().size), lines);
    EXPECT_EQ(backward(*file, file->stamp().size), plain_reverse(path));
    // With a limit of 3, the walk gives the last three lines of read_lines, newest first.
    EXPECT_EQ(backward(*file, file->stamp().size, 3),
              std::vector<std::string>(lines.rbegin(), lines.rbegin() + 3));
    const std::uint64_t end = file->committed_end();
    EXPECT_EQ(end, final_break ? file->stamp().size : file->stamp().size - 4);
    // Up to the last break: every line but an unfinished last one.
    auto committed = lines;
    if (!final_break) committed.pop_back();
    EXPECT_EQ(forward(*file, 0, end), committed);
    EXPECT_EQ(backward(*file, end), std::vector<std::string>(committed.rbegin(), committed.rend()));
    EXPECT_TRUE(file->complete());
  }
}

TEST(LineFile, CommittedEndOfShortFiles) {
  testing::TempDir dir;
  // Text with no break commits 0; "a\nb" commits 2, just past its only break; the last case finds
  // its break 200000 bytes before the end.
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {
      {"", 0},    {"abc", 0},  {"a\nb", 2},
      {"a\n", 2}, {"\n\n", 2}, {"x\n" + std::string(200'000, 'y'), 2}};
  for (const auto& [text, end] : cases) {
    auto file = LineFile::open(dir.write("f.txt", text));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->committed_end(), end) << text.substr(0, 10);
    // Backward reading also yields an unfinished last line, so its count matches read_lines.
    EXPECT_EQ(backward(*file, file->stamp().size).size(), read_lines(dir / "f.txt").size());
  }
}

TEST(LineFile, StoppedReadsThrowOnlyOnTheirThreadAndOnlyWhileTheScopeLives) {
  testing::TempDir dir;
  const auto path = dir.write("lines.txt", "a\nb\n");
  const auto file = LineFile::open(path);
  ASSERT_TRUE(file);
  std::stop_source stop;
  // The stop is asked for before any read, so every read under the inner scope must throw at once.
  stop.request_stop();
  int lines = 0;
  const auto count = [&](std::string_view) { ++lines; };
  {
    // A default-constructed token can never be stopped.
    const StoppableReads outer(std::stop_token{});  // never stopped
    {
      const StoppableReads inner(stop.get_token());
      EXPECT_THROW(file->for_each_line(0, 4, count), ReadsStopped);
      EXPECT_THROW(file->for_each_line_backward(4, [](std::string_view) { return true; }),
                   ReadsStopped);
      // The other thread is outside the inner scope, so it reads both lines; the two throwing
      // calls counted none, which leaves lines at 2.
      std::thread other([&] { file->for_each_line(0, 4, count); });
      other.join();
      EXPECT_EQ(lines, 2);
    }
    // With the inner scope gone, the never-stopped outer scope applies again: 4 lines.
    file->for_each_line(0, 4, count);  // the outer scope is back
  }
  // Outside every scope the read also works, for 6 lines in all.
  file->for_each_line(0, 4, count);
  EXPECT_EQ(lines, 6);
}

TEST(LineFile, MissingFileIsNoneAndAFolderIsAnError) {
  testing::TempDir dir;
  EXPECT_FALSE(LineFile::open(dir / "absent"));
  std::filesystem::create_directory(dir / "folder");
  EXPECT_THROW(LineFile::open(dir / "folder"), FileError);
  // A FIFO is neither a missing file nor a regular file, and opening it must fail.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_THROW(LineFile::open(dir / "fifo"), FileError);  // refused, not read forever
}

TEST(LineFile, OverlongLinesArriveAsOneUnreadableLineBothWays) {
  testing::TempDir dir;
  // Each huge line is 5,000,000 bytes over the limit; the last one has no final break.
  const std::string huge(kMaxLineBytes + 5'000'000, 'x');
  const auto p = dir.write("s.json", "first\n" + huge + "\nmiddle\n" + huge);
  const auto file = LineFile::open(p);
  ASSERT_TRUE(file);
  // Each overlong line arrives as the single kOverlongLine text, including the unfinished last
  // one.
  const std::vector<std::string> expected{"first", std::string(kOverlongLine), "middle",
                                          std::string(kOverlongLine)};
  EXPECT_EQ(forward(*file, 0, file->stamp().size), expected);
  EXPECT_EQ(backward(*file, file->stamp().size),
            std::vector<std::string>(expected.rbegin(), expected.rend()));
}

}  // namespace
}  // namespace ks
