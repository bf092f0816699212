// keystave-data export over the hand-worked progress file: the bytes a spreadsheet reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "run_tool.hpp"
#include "testing/progress_fixture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

class ExportTool : public ::testing::Test {
 protected:
  // The rows' local times are read in UTC, by the tool that inherits the zone.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) old_zone_ = tz;
    ::setenv("TZ", "UTC", 1);
  }
  void TearDown() override {
    if (old_zone_)
      ::setenv("TZ", old_zone_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
  testing::TempDir dir;
  std::filesystem::path file = dir.write("typing_sessions.json", testing::progress_fixture());

 private:
  std::optional<std::string> old_zone_;
};

TEST_F(ExportTool, CsvOfTheFixtureByteForByte) {
  const auto run = testing::run_keystave_data("export " + quoted(file));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "time,target,typed_length,wpm,errors,pressure,quality,duration\r\n"
            "2023-11-14 22:13:20,\"Hi, \"\"yo\"\"\",8,20.0,1,low,good,3\r\n"
            "2023-11-15 22:13:20,iiIo,4,40.0,5,,,1.5\r\n");
  EXPECT_EQ(testing::run_keystave_data("export " + quoted(file) + " --user Ana --format csv").out,
            "time,target,typed_length,wpm,errors,pressure,quality,duration\r\n"
            "2023-11-14 22:15:00,ii,2,0.2,1,,,60\r\n");
}

TEST_F(ExportTool, JsonLinesCarryTheSameRows) {
  const auto run = testing::run_keystave_data("export " + quoted(file) + " --format jsonl");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"time\": \"2023-11-14 22:13:20\", \"target\": \"Hi, \\\"yo\\\"\", "
            "\"typed_length\": 8, \"wpm\": 20.0, \"errors\": 1, \"pressure\": \"low\", "
            "\"quality\": \"good\", \"duration\": 3}\n"
            "{\"time\": \"2023-11-15 22:13:20\", \"target\": \"iiIo\", \"typed_length\": 4, "
            "\"wpm\": 40.0, \"errors\": 5, \"pressure\": null, \"quality\": null, "
            "\"duration\": 1.5}\n");
}

TEST_F(ExportTool, RefusesWhatItCannotDo) {
  const auto bad_format = testing::run_keystave_data("export " + quoted(file) + " --format xls");
  EXPECT_EQ(bad_format.status, 2);
  EXPECT_NE(bad_format.err.find("csv or jsonl"), std::string::npos) << bad_format.err;
  EXPECT_EQ(bad_format.out, "");
  const auto missing = testing::run_keystave_data("export " + quoted(dir / "none.json"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
  EXPECT_NE(testing::run_keystave_data("export").status, 0);
  // A profile without sessions gets the header alone.
  EXPECT_EQ(testing::run_keystave_data("export " + quoted(file) + " --user Zed").out,
            "time,target,typed_length,wpm,errors,pressure,quality,duration\r\n");
}

}  // namespace
}  // namespace ks
