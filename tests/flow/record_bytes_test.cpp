// The stored bytes of scripted typing runs, pinned against fixtures: session records of
// regular sentences (a corrected error, an unresolved one, an unmeasurable duration) and
// of a baseline check, and the profile baseline record it stores. Any change to how the
// capture logs or statistics are kept in memory must leave these files unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "records/settings_file.hpp"
#include "support/files.hpp"
#include "testing/console_capture.hpp"
#include "typing_fixture.hpp"

namespace ks {
namespace {

using testing::char_key;
using testing::named_key;
using testing::TypingFixture;

const std::filesystem::path FIXTURES = std::filesystem::path(KEYSTAVE_FIXTURES_DIR) / "flow";

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Compares with the fixture; on a difference the actual text is left beside the test's
// working folder for inspection.
void expect_fixture(const std::string& actual, const std::string& name) {
  const auto path = FIXTURES / name;
  const std::string expected = std::filesystem::exists(path) ? file_text(path) : "(missing)";
  if (actual != expected) std::ofstream(name + ".actual", std::ios::binary) << actual;
  EXPECT_EQ(actual, expected) << "differs from " << path;
}

// Types text from t, a key every `gap` seconds held for `dwell`.
double type_text(TypingFixture& f, const std::string& text, double t, double gap = 0.3,
                 double dwell = 0.11) {
  for (const auto cp : decode_utf8(text)) {
    f.type(encode_utf8(cp), t, dwell);
    t += gap;
  }
  return t;
}

void next_target(TypingFixture& f, const std::string& target) {
  f.state().target_text = target;
  f.view.set_prompt_text(target);
}

TEST(RecordBytes, RegularSentencesStoreTheSameBytes) {
  TypingFixture f("The cat, sat.");
  // Shift held over the capital, two wrong keys taken back, punctuation and spaces.
  f.press(named_key("Shift_L", 50), 999.7);
  double t = type_text(f, "Th", 1000.0);
  f.release(named_key("Shift_L", 50), t);
  t = type_text(f, "xy", t + 0.2);
  f.backspace(t + 0.4, 0.07);
  f.backspace(t + 0.9, 0.07);
  type_text(f, "e cat, sat.", t + 1.3, 0.27, 0.09);

  // A wrong last key: the error stays open and the record carries the first receipt.
  next_target(f, "Go on.");
  type_text(f, "Go on,", 1010.0, 0.31);

  // A clock set back between press and release: no measurable duration.
  next_target(f, "ab");
  f.type("a", 1020.0, -0.5);
  f.type("b", 1020.25, -0.5);

  expect_fixture(file_text(f.dir / "typing_sessions.json"), "regular_sessions.jsonl");
}

TEST(RecordBytes, BaselineCheckStoresTheSameBytes) {
  TypingFixture f("an abandoned sentence");
  f.state().baseline_prompts = {"Hi, you.", "No.", "ok"};
  f.console.str("");
  f.app->start_baseline_check();
  double t = type_text(f, "Hi, ", 1000.0);
  t = type_text(f, "z", t);
  f.backspace(t + 0.5, 0.06);
  type_text(f, "you.", t + 0.9, 0.23, 0.13);
  type_text(f, "No.", 1010.0, 0.41, 0.07);
  f.type("o", 1020.0, -0.5);  // the last prompt without a measurable duration
  f.type("k", 1020.25, -0.5);
  ASSERT_FALSE(f.state().baseline_active);

  expect_fixture(file_text(f.dir / "typing_sessions.json"), "baseline_sessions.jsonl");
  const std::string text = f.console.text();
  const auto from = text.find("PROFILE BASELINE SAVED:\n");
  ASSERT_NE(from, std::string::npos);
  const auto to = text.find("\n}\n", from);
  ASSERT_NE(to, std::string::npos);
  const Json stored = load_settings_file(f.dir / "settings.json", 0, testing::quiet_console())
                          .settings.profile_baselines["Guest"];
  expect_fixture(text.substr(from, to + 3 - from) + dumps(stored) + "\n", "baseline_record.txt");
}

}  // namespace
}  // namespace ks
