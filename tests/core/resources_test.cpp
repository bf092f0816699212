#include "core/resources.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace ks {
namespace {

TEST(ResourcePath, LooksBesideTheRunningProgramNotInTheWorkingDirectory) {
  const std::filesystem::path icon = resource_path("KeyStaveIcon.ico");
  EXPECT_TRUE(icon.is_absolute());
  EXPECT_EQ(icon.filename(), "KeyStaveIcon.ico");
  // The test program itself sits in the folder that holds the assets of this build.
  EXPECT_TRUE(std::filesystem::exists(icon.parent_path() / "core_tests"));
  EXPECT_FALSE(std::filesystem::exists(resource_path("no_such_asset.png")));
  EXPECT_EQ(std::filesystem::path(resource_path("wizard_background.png")).parent_path(),
            icon.parent_path());
}

}  // namespace
}  // namespace ks
