// A kept fold must equal a fresh read of the file after every kind of change, and
// must read only appended lines when the file only grew.
#include "support/line_fold_cache.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/files.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

using Lines = std::vector<std::string>;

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

  std::shared_ptr<const Lines> read() { return cache.read(path, fold); }
  void append(const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
  }

  testing::TempDir dir;
  std::filesystem::path path = dir / "f.jsonl";
  int builds = 0;
  LineFold<Lines> fold;
  LineFoldCache<Lines> cache{4};
};

TEST_F(LineFoldCacheTest, AppendsAreFoldedWithoutReadingTheFileAgain) {
  EXPECT_TRUE(read()->empty());  // missing file
  append("a\nb\n");
  const auto first = read();
  EXPECT_EQ(*first, (Lines{"a", "b"}));
  EXPECT_EQ(read().get(), first.get()) << "unchanged file, kept state";
  append("c\n");
  EXPECT_EQ(*read(), (Lines{"a", "b", "c"}));
  EXPECT_EQ(*first, (Lines{"a", "b"})) << "a state handed out stays as it was";
  append("d\n");
  EXPECT_EQ(*read(), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(builds, 1);
}

TEST_F(LineFoldCacheTest, AnUnfinishedLastLineIsFoldedIntoACopyUntilFinished) {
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
  replace_file_atomically(path, "x\ny\n");  // same size, another file
  EXPECT_EQ(*read(), (Lines{"x", "y"}));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "p\nq\nr\n";  // grew, not appended
  EXPECT_EQ(*read(), (Lines{"p", "q", "r"}));
  std::filesystem::resize_file(path, 3);
  EXPECT_EQ(*read(), (Lines{"p", "q"}));
  EXPECT_EQ(builds, 4);
  remove_file(path);
  EXPECT_TRUE(read()->empty());
  append("z\n");
  EXPECT_EQ(*read(), (Lines{"z"}));
}

TEST_F(LineFoldCacheTest, ForgettingStartsAfreshAndAFolderIsAnError) {
  append("a\n");
  read();
  forget_kept_line_folds();
  EXPECT_EQ(*read(), (Lines{"a"}));
  EXPECT_EQ(builds, 2);
  std::filesystem::create_directory(dir / "folder");
  EXPECT_THROW(cache.read(dir / "folder", fold), FileError);
}

}  // namespace
}  // namespace ks
