// keystave-data collect codes: access codes kept in the collection database (SQLite
// here), added from standard input, listed and revoked, and never stored or shown as
// themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "access_codes.hpp"
#include "run_tool.hpp"
#include "submission_db.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// The code every check below looks for in the tool's outputs and in the database bytes; nothing
// may ever show it back.
const std::string kNewCode = "wave-one-code-4711";

// Each test gets a fresh temporary folder, and `store` names a folder inside it that only a
// successful add creates, which is why the misuse and refusal tests can assert that it never
// exists.
class CollectCodes : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string store = (dir / "store").string();

  // Writes `input` to a file named stdin in the folder, replacing what an earlier call wrote, and
  // hands its path to run_keystave_data with the arguments that follow "collect codes".
  testing::ToolResult codes(const std::string& args, const std::string& input = "") {
    return testing::run_keystave_data("collect codes " + args, dir.write("stdin", input).string());
  }
  // Everything SQLite keeps: the file and its write-ahead log.
  std::string database_bytes() {
    std::string bytes;
    // The -wal and -journal files may be absent; read_file then has no value and value_or adds an
    // empty string, so a missing file adds nothing and is no error.
    for (const char* suffix : {"", "-wal", "-journal"})
      bytes += read_file(dir / "store" / (std::string("collect.sqlite3") + suffix)).value_or("");
    return bytes;
  }
};

TEST_F(CollectCodes, AddsListsAndRevokesWithoutEverKeepingOrShowingTheCode) {
  // The blanks around the code are not part of it: the refused add near the end gives
  // second-code-0815 with a newline it lacked here and is still taken as the same code.
  const auto first = codes("add --store " + store + " --label 'wave 1'", "  " + kNewCode + "\n");
  ASSERT_EQ(first.status, 0) << first.err;
  // add prints only the new code's number, 1 for the first row and 2 for the next.
  EXPECT_EQ(first.out, "1\n");
  const auto second = codes("add --store " + store, "second-code-0815");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "2\n");

  const auto listed = codes("list --store " + store);
  ASSERT_EQ(listed.status, 0) << listed.err;
  // A row holds the number, a UTC time, the state and the label, separated by spaces; the pattern
  // needs a newline before the row, so the row follows an earlier line of output.
  EXPECT_TRUE(std::regex_search(
      listed.out, std::regex(R"(\n1 +\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ +active +wave 1\n)")))
      << listed.out;
  // The second code was added without --label, so its row ends right after the state.
  EXPECT_TRUE(std::regex_search(listed.out, std::regex(R"(\n2 +\S+ +active\n)"))) << listed.out;

  const auto revoked = codes("revoke 1 --store " + store);
  EXPECT_EQ(revoked.status, 0) << revoked.err;
  EXPECT_EQ(revoked.out, "revoked access code 1\n");
  // A second revoke of the same number still exits 0 with its own message; only an unknown number
  // exits 1.
  const auto again = codes("revoke 1 --store " + store);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "access code 1 was already revoked\n");
  const auto unknown = codes("revoke 9 --store " + store);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("no access code 9 in the database"), std::string::npos);
  const auto after = codes("list --store " + store);
  // A revoked row shows its state followed by a time ending in Z, then the label.
  EXPECT_TRUE(std::regex_search(after.out, std::regex(R"(\n1 +\S+ +revoked \S+Z +wave 1\n)")))
      << after.out;

  // Neither the code nor what it is kept as leaves the database; the code is not in it.
  const auto db = collect::SubmissionDb::open(store + "/collect.sqlite3");
  // Salt and hash are read straight from the table, so the checks below can make sure neither
  // value appears in either listing.
  const auto rows = db->connection().run("SELECT salt, hash FROM access_codes");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0][0], rows[1][0]) << "each code has a salt of its own";
  for (const auto& row : rows) {
    for (const auto& value : row) {
      EXPECT_EQ(listed.out.find(*value), std::string::npos);
      EXPECT_EQ(after.out.find(*value), std::string::npos);
    }
  }
  // The raw database bytes, write-ahead log included, are searched as plain text, so a code kept
  // as itself anywhere in them would be found.
  const std::string bytes = database_bytes();
  // An empty result would let every search below pass, so at least one database file must have
  // been read.
  ASSERT_FALSE(bytes.empty());
  for (const std::string& code : {kNewCode, std::string("second-code-0815")}) {
    EXPECT_EQ(bytes.find(code), std::string::npos) << code;
    for (const auto* result : {&first, &second, &listed, &revoked, &after}) {
      EXPECT_EQ(result->out.find(code), std::string::npos);
      EXPECT_EQ(result->err.find(code), std::string::npos);
    }
  }

  // The same code twice while the first is live: refused; once revoked, it may return.
  const auto twice = codes("add --store " + store, "second-code-0815\n");
  // Exit status 1, not 2: the arguments are fine and only the code is refused.
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("already this one"), std::string::npos) << twice.err;
  // Code 1 was revoked, so the same code is accepted again and gets the next number, 3, not its
  // old one.
  EXPECT_EQ(codes("add --store " + store, kNewCode).out, "3\n");
}

// One refused input: a name for failure messages, the bytes fed on standard input, and part of the
// expected error text.
struct Unfit {
  const char* what;
  std::string input;
  const char* says;
};

// A code that is refused is reported without being echoed, and nothing is made.
TEST_F(CollectCodes, RefusesAnUnfitCodeOnStandardInputAndStoresNothing) {
  // The multi-byte case has more than 12 bytes but fewer than 12 characters, so it is refused only
  // if length is counted in characters; 1 << 20 is 1,048,576 bytes and gets the same too-long
  // answer as 257.
  const Unfit cases[] = {
      {"nothing", "", "no code on standard input"},
      {"blanks", " \t\n\n", "no code on standard input"},
      {"short", "eleven-char\n", "too short: use at least 12 characters"},
      {"short in characters, not bytes",
       "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"
       "ab",
       "too short"},
      {"two lines", "first-code-line-1\nsecond-code-line\n", "control characters"},
      {"a tab inside", "first-code\tline-1", "control characters"},
      {"long", std::string(257, 'k'), "too long: use at most 256 characters"},
      {"a large file", std::string(1 << 20, 'k'), "too long"},
  };
  for (const auto& c : cases) {
    const auto r = codes("add --store " + store, c.input);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.what;
    // Blank inputs have nothing to look for; for the rest, the first eight bytes of the stripped
    // input must not appear in the error, so a refused code is not echoed.
    if (!strip(c.input).empty()) {
      EXPECT_EQ(r.err.find(strip(c.input).substr(0, 8)), std::string::npos) << c.what;
    }
  }
  // No refused case may have created the store folder, so refusal happens before any database is
  // made.
  EXPECT_FALSE(std::filesystem::exists(store));
  // Twelve characters, some of them two bytes long, are enough.
  EXPECT_EQ(codes("add --store " + store,
                  "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4" + std::string("abcdef"))
                .status,
            0);
}

// One wrong command line: the arguments after "collect codes", the exit status expected and part
// of the error text.
struct Misuse {
  std::string args;
  int status;
  std::string says;
};

TEST_F(CollectCodes, SaysWhereTheDatabaseMustBeAndWhatACommandTakes) {
  // Every misuse exits 2, unlike the 1 of a refused code or an unknown number above.
  const Misuse cases[] = {
      {"list", 2, "give the service's --store DIR or --database"},
      {"list --store " + store, 2, "no collection database at " + store + "/collect.sqlite3"},
      {"revoke 1 --database " + store + ".db", 2, "no collection database at " + store + ".db"},
      {"list --store s3://packages", 2, "with --store s3://BUCKET the database is elsewhere"},
      {"revoke --store " + store, 2, "missing ID"},
      {"revoke one --store " + store, 2, "ID is a code's number"},
      {"add --store " + store + " --label \"$(printf 'a\\nb')\"", 2,
       "--label may not hold control characters"},
      {"", 2, "keystave-data collect codes: choose a command"},
      {"remove 1", 2, "keystave-data collect codes: choose a command"},
      {"list --listen 127.0.0.1:1", 2, "unknown option --listen"},
  };
  for (const auto& c : cases) {
    // Standard input always holds a valid code, so a failure can come only from the arguments.
    const auto r = testing::run_keystave_data("collect codes " + c.args,
                                              dir.write("stdin", kNewCode).string());
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
  // --listen given between 'collect' and 'codes' is refused too, with a message naming the command
  // it belongs to.
  const auto placed =
      testing::run_keystave_data("collect --listen 127.0.0.1:1 codes list --store " + store);
  EXPECT_EQ(placed.status, 2);
  EXPECT_NE(placed.err.find("option --listen belongs to 'collect'"), std::string::npos)
      << placed.err;
  // A store folder that happens to be named like the group.
  const auto named =
      testing::run_keystave_data("collect --listen 127.0.0.1:0 --cert c --key k --store codes");
  EXPECT_EQ(named.status, 2);
  EXPECT_NE(named.err.find("option --store needs a value; a value named 'codes' is written "
                           "--store=codes"),
            std::string::npos)
      << named.err;
  const auto help = testing::run_keystave_data("collect codes --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("keystave-data collect codes add [--database FILE|postgresql://...] "
                          "[--store DIR] [--label TEXT]"),
            std::string::npos)
      << help.out;
  // Neither the misuses nor the help may have created the store.
  EXPECT_FALSE(std::filesystem::exists(store));
}

}  // namespace
}  // namespace ks
