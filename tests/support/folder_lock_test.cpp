#include "support/folder_lock.hpp"

#include <gtest/gtest.h>

#include "support/files.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// flock locks belong to each opening of the file, so a second lock in this process
// stands for a second copy of the program.
TEST(FolderLock, OneHolderPerFolderUntilItGoes) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "other");
  {
    FolderLock first(dir.path());
    EXPECT_EQ(first.outcome(), FolderLock::Outcome::held);
    FolderLock second(dir.path());
    EXPECT_EQ(second.outcome(), FolderLock::Outcome::taken);
    EXPECT_EQ(FolderLock(dir / "other").outcome(), FolderLock::Outcome::held);
  }
  EXPECT_EQ(FolderLock(dir.path()).outcome(), FolderLock::Outcome::held);
  EXPECT_EQ(FolderLock(dir / "missing").outcome(), FolderLock::Outcome::unavailable);
}

}  // namespace
}  // namespace ks
