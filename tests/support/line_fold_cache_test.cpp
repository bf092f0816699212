// A kept fold must equal a fresh read of the file after every kind of change, and
// must read only appended lines when the file only grew.
#include "support/line_fold_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <latch>
#include <thread>

#include "support/files.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

using Lines = std::vector<std::string>;

// Fixture: the fold's build reads every committed line and counts its calls in builds, while
// add_line appends one line; the tests use builds to tell full reads from extensions.
class LineFoldCacheTest : public ::testing::Test {
 protected:
  LineFoldCacheTest()
      : fold{"all lines",
             [this](const LineFile& file, std::uint64_t committed_end) {
               ++builds;
               Lines lines;
               file.for_each_line(0, committed_end,
                                  [&](std::string_view line) { lines.emplace_back(line); });
               return lines;
             },
             [](Lines& lines, std::string_view line) { lines.emplace_back(line); }} {}

  // The state handed out is shared and const; later reads must not change it.
  std::shared_ptr<const Lines> read() { return cache.read(path, fold); }
  void append(const std::string& bytes) {
    // Binary append mode writes the bytes exactly, with no newline translation.
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
  }

  // Members are initialised in declaration order, and path's initialiser uses dir, so dir must
  // stay declared first.
  testing::TempDir dir;
  std::filesystem::path path = dir / "f.jsonl";
  int builds = 0;
  LineFold<Lines> fold;
  LineFoldCache<Lines> cache{4};
};

TEST_F(LineFoldCacheTest, AppendsAreFoldedWithoutReadingTheFileAgain) {
  // A missing file yields an empty state, not an error.
  EXPECT_TRUE(read()->empty());  // missing file
  append("a\nb\n");
  const auto first = read();
  EXPECT_EQ(*first, (Lines{"a", "b"}));
  // An unchanged file hands back the very same object.
  EXPECT_EQ(read().get(), first.get()) << "unchanged file, kept state";
  append("c\n");
  EXPECT_EQ(*read(), (Lines{"a", "b", "c"}));
  EXPECT_EQ(*first, (Lines{"a", "b"})) << "a state handed out stays as it was";
  append("d\n");
  EXPECT_EQ(*read(), (Lines{"a", "b", "c", "d"}));
  // One build in all: each later read extended the kept state with add_line.
  EXPECT_EQ(builds, 1);
}

TEST_F(LineFoldCacheTest, AnUnfinishedLastLineIsFoldedIntoACopyUntilFinished) {
  // The unfinished b is shown at once; once "c" is appended it becomes "bc" instead of a new line.
  append("a\nb");
  EXPECT_EQ(*read(), (Lines{"a", "b"}));
  append("c");
  EXPECT_EQ(*read(), (Lines{"a", "bc"}));
  append("d\ne\n");
  EXPECT_EQ(*read(), (Lines{"a", "bcd", "e"}));
  EXPECT_EQ(builds, 1);
}

TEST_F(LineFoldCacheTest, ReplacedRewrittenTruncatedOrRemovedFilesAreReadAfresh) {
  append("a\nb\n");
  read();
  // Same size but a different file, so size alone cannot show that the file changed.
  replace_file_atomically(path, "x\ny\n");  // same size, another file
  EXPECT_EQ(*read(), (Lines{"x", "y"}));
  // The file gets longer, but its earlier bytes change, so this is not an append.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "p\nq\nr\n";  // grew, not appended
  EXPECT_EQ(*read(), (Lines{"p", "q", "r"}));
  // Three bytes leave "p\nq", where q is an unfinished last line.
  std::filesystem::resize_file(path, 3);
  EXPECT_EQ(*read(), (Lines{"p", "q"}));
  // Four builds: the first read, then the replaced, rewritten and truncated files.
  EXPECT_EQ(builds, 4);
  std::filesystem::remove(path);
  EXPECT_TRUE(read()->empty());
  append("z\n");
  EXPECT_EQ(*read(), (Lines{"z"}));
}

TEST_F(LineFoldCacheTest, ForgettingStartsAfreshAndAFolderIsAnError) {
  append("a\n");
  read();
  // forget drops the kept state, so the next read builds again, for 2 builds.
  cache.forget();
  EXPECT_EQ(*read(), (Lines{"a"}));
  EXPECT_EQ(builds, 2);
  std::filesystem::create_directory(dir / "folder");
  EXPECT_THROW(cache.read(dir / "folder", fold), FileError);
}

// Lines enough for two read blocks, so a stop asked for during the first is seen
// before the second.
std::string two_blocks_of_lines() {
  // Each line is 1000 bytes with its break; the loop stops at 5,243,000 bytes, the first size not
  // under 5 << 20 = 5,242,880.
  const std::string line(999, 'x');
  std::string text;
  while (text.size() < (std::size_t{5} << 20)) text += line + "\n";
  return text;
}

TEST_F(LineFoldCacheTest, AStopInTheMiddleOfAReadKeepsNothing) {
  std::stop_source stop;
  std::size_t seen = 0;
  // Shares the fixture's build, so builds counts its builds too; its add_line asks for a stop at
  // the second line it folds.
  const LineFold<Lines> stopping{"stopping", fold.build, [&](Lines& lines, std::string_view line) {
                                   if (++seen == 2) stop.request_stop();
                                   lines.emplace_back(line);
                                 }};
  append("a\n");
  // The first read builds, so add_line is not called and seen stays 0.
  cache.read(path, stopping);  // kept: "a"
  const std::string more = two_blocks_of_lines();
  append(more);
  // The appended lines go through add_line; the stop asked for at the second of them ends the read
  // with ReadsStopped.
  EXPECT_THROW(cache.read(path, stopping, stop.get_token()), ReadsStopped);
  EXPECT_GT(seen, 2u) << "the block under way is finished, the next one not begun";
  // Without a token, the kept "a" state is extended by every appended line.
  const auto lines = cache.read(path, stopping);
  EXPECT_EQ(lines->size(),
            1 + static_cast<std::size_t>(std::count(more.begin(), more.end(), '\n')));
  EXPECT_EQ(*lines, *read());
  // One build for "stopping" on its first read and one at read() for the fixture's fold; the
  // stopped read and the one after it only extended.
  EXPECT_EQ(builds, 2) << "the kept state survived the stop and was extended";
}

// Run under ThreadSanitizer: a background read stopped while it is inside a block,
// with another thread reading the same fold meanwhile.
TEST_F(LineFoldCacheTest, ConcurrencyStopInTheMiddleOfABackgroundRead) {
  append(two_blocks_of_lines());
  // inside tells the test that the build has reached its first line; stop_asked holds the build
  // there until the stop has been asked for.
  std::latch inside(1), stop_asked(1);
  std::atomic<int> lines_seen{0};
  const LineFold<Lines> slow{"slow",
                             [&](const LineFile& file, std::uint64_t end) {
                               Lines lines;
                               file.for_each_line(0, end, [&](std::string_view line) {
                                 // Only the first line waits; the rest of the build runs straight
                                 // through.
                                 if (lines_seen++ == 0) {
                                   inside.count_down();
                                   stop_asked.wait();
                                 }
                                 lines.emplace_back(line);
                               });
                               return lines;
                             },
                             fold.add_line};
  std::atomic<bool> stopped{false};
  // std::jthread passes its own stop_token, which request_stop below sets.
  std::jthread background([&](std::stop_token stop) {
    try {
      cache.read(path, slow, stop);
    } catch (const ReadsStopped&) {
      stopped = true;
    }
  });
  inside.wait();
  // Runs while the background build is blocked, so this read must not wait for it.
  const auto meanwhile = read();  // not held up by the background read
  // The stop is set before the build is let go, so it is seen once the current block ends.
  background.request_stop();
  stop_asked.count_down();
  background.join();
  EXPECT_TRUE(stopped);
  // The stopped build kept nothing, so a fresh read of slow matches the fixture fold's full read.
  EXPECT_EQ(cache.read(path, slow)->size(), meanwhile->size());
}

}  // namespace
}  // namespace ks
