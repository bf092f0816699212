/*
 * Builds the plain-text blocks of the profile list, the profile details, advanced stats and My
 * Data screens, and the fixed data statement, from JSON maps. Every lookup goes through member,
 * which hands back a shared null for a missing key or a non-map. A value that is absent then
 * prints through or_text's fallback wording instead of throwing. Headings are a title line plus a
 * dash rule whose length the caller passes. pretty_dump first rebuilds a value with sorted keys,
 * then dump_at lays it out against a width.
 */
#include "flow/texts/profile_texts.hpp"

#include <algorithm>
#include <vector>

#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Returns a reference to a function-local static null when map is not an object or lacks key, so
// lookups can be chained and tested with is_null without type checks first; the reference stays
// valid for the whole program.
const Json& member(const Json& map, const std::string& key) {
  static const Json none;
  if (!map.is_object()) return none;
  const auto it = map.find(key);
  return it == map.end() ? none : *it;
}

// Only a JSON null takes the fallback; an empty string, zero or false still goes through py_str.
std::string or_text(const Json& value, const char* missing) {
  return value.is_null() ? missing : py_str(value);
}

// The rule length is given, not computed; callers pass the heading's length, e.g. 23 for "CURRENT
// PROFILE SUMMARY".
void add_heading(std::vector<std::string>& lines, const std::string& heading, std::size_t rule) {
  lines.push_back(heading);
  lines.push_back(std::string(rule, '-'));
}

// Inserts keys in std::sort order at every depth; arrays keep their element order but each element
// is sorted inside, and scalars come back unchanged.
Json sorted_keys(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(sorted_keys(item));
    return out;
  }
  if (!value.is_object()) return value;
  std::vector<std::string> keys;
  for (const auto& [key, item] : value.items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  Json out = Json::object();
  for (const std::string& key : keys) out[key] = sorted_keys(value.at(key));
  return out;
}

// `indent` is the column the value starts at; continuation lines start there too.
std::string dump_at(const Json& value, std::size_t indent, std::size_t width) {
  // The one-line py_repr is also the measure of fit: indent 0, width 80 and a 70-character repr
  // stay on one line.
  const std::string flat = py_repr(value);
  // Only non-empty objects are ever broken up; an array or string longer than the width stays on
  // one line.
  if (!value.is_object() || value.empty() || indent + text_length(flat) <= width) return flat;
  std::vector<std::string> entries;
  for (const auto& [key, item] : value.items()) {
    const std::string head = py_quote(key) + ": ";
    // The nested value starts one column past the brace plus the length of its key head, so its
    // own continuation lines align under its first character.
    entries.push_back(head + dump_at(item, indent + 1 + text_length(head), width));
  }
  // A comma, a newline and indent + 1 spaces separate entries, lining each up just after the
  // opening brace.
  return "{" + join(entries, ",\n" + std::string(indent + 1, ' ')) + "}";
}

}  // namespace

// A baseline counts as completed only when it is a non-empty map; a missing wpm inside it shows as
// "--". With a count of 1 the word is singular: "name - 1 session - Baseline: Not Completed".
std::string profile_list_button_text(const std::string& name,
                                     std::optional<long long> session_count,
                                     const Json& profile_baselines) {
  const Json& baseline = member(profile_baselines, name);
  std::string baseline_text = "Baseline: Not Completed";
  if (baseline.is_object() && !baseline.empty()) {
    const Json& wpm = member(baseline, "baseline_wpm");
    baseline_text = "Baseline: " + (wpm.is_null() ? std::string("--") : py_str(wpm)) + " WPM";
  }
  if (!session_count) return name + " - " + baseline_text;
  return name + " - " + std::to_string(*session_count) +
         (*session_count == 1 ? " session" : " sessions") + " - " + baseline_text;
}

// Each code point is upper-cased after a non-letter or at the start and lower-cased after a
// letter; digits and punctuation end a run, so "o'neil 2nd" becomes "O'Neil 2Nd".
std::string title_case(const std::string& text) {
  std::string out;
  bool in_word = false;
  for (char32_t cp : decode_utf8(text)) {
    const std::string one = encode_utf8(cp);
    out += in_word ? to_lower(one) : to_upper(one);
    in_word = is_letter(cp);
  }
  return out;
}

std::string profile_overview_text(const Json& s) {
  const Json& pressure = member(s, "baseline_error_pressure");
  // Pressure counts as missing when null or an empty string; any other value goes through py_str
  // and title_case, e.g. "medium" becomes "Medium".
  const bool no_pressure = pressure.is_null() || (pressure.is_string() && pressure.empty());
  // User and session count use py_str with no fallback, unlike the three baseline lines.
  return join(
      {"User: " + py_str(member(s, "user")), "Sessions: " + py_str(member(s, "session_count")),
       "Baseline WPM: " + or_text(member(s, "baseline_wpm"), "Not completed"),
       "Baseline Errors: " + or_text(member(s, "baseline_errors"), "Not measured"),
       "Baseline Pressure: " +
           (no_pressure ? std::string("Not measured") : title_case(py_str(pressure)))},
      "\n");
}

// A missing name, a non-map entry or a non-map profile_baselines all give an empty map, so callers
// need only test empty().
Json profile_baseline_record(const Json& profile_baselines, const std::string& name) {
  const Json& record = member(profile_baselines, name);
  return record.is_object() ? record : Json::object();
}

std::string profile_baseline_text(const Json& profile_baselines, const std::string& name) {
  const Json record = profile_baseline_record(profile_baselines, name);
  // An empty stored map gets the same guidance text as no record at all.
  if (record.empty())
    return "No baseline diagnostics saved yet.\n\nRun the Setup Wizard and complete the baseline "
           "check to create this profile's first diagnostic snapshot.";
  // Each field falls back on its own, so a partial record prints its known values beside "Not
  // measured".
  return join({"Average Flight Time: " + or_text(member(record, "avg_flight"), "Not measured"),
               "Average Space Time: " + or_text(member(record, "avg_space_time"), "Not measured"),
               "Average Punctuation Time: " +
                   or_text(member(record, "avg_punctuation_time"), "Not measured"),
               "Baseline Prompts Completed: " +
                   or_text(member(record, "baseline_prompts_completed"), "Not measured")},
              "\n");
}

std::string pretty_dump(const Json& value, std::size_t width) {
  return dump_at(sorted_keys(value), 0, width);
}

// Three headed blocks separated by blank lines; unlike the My Data text, the result ends with a
// newline.
std::string advanced_stats_text(const Json& profile_summary, const Json& baseline_record) {
  std::vector<std::string> lines;
  add_heading(lines, "CURRENT PROFILE SUMMARY", 23);
  lines.push_back(pretty_dump(profile_summary));
  lines.push_back("");
  add_heading(lines, "BASELINE DATA", 13);
  lines.push_back(pretty_dump(baseline_record));
  lines.push_back("");
  add_heading(lines, "COMING SOON", 11);
  for (const char* item :
       {"- Slowest digraphs", "- Slowest trigraphs", "- Error recovery patterns", "- WPM trends",
        "- Accuracy Trends", "- Movement-heavy transitions", "- Spacebar and punctuation timing"})
    lines.push_back(item);
  return join(lines, "\n") + "\n";
}

std::string my_data_profile_text(const Json& s, long long feedback_count,
                                 const std::string& performance_text) {
  std::vector<std::string> lines;
  add_heading(lines, "PROFILE DATA SAVED LOCALLY", 26);
  // The trailing empty string becomes a blank line before the next heading once the lines are
  // joined.
  lines.insert(lines.end(),
               {"Current Profile: " + py_str(member(s, "user")),
                "Practice Sessions: " + py_str(member(s, "session_count")),
                "Feedback Events: " + std::to_string(feedback_count),
                "Total Keys Pressed: " + py_str(member(s, "total_keys_pressed")),
                "Completed Characters: " + py_str(member(s, "completed_characters")),
                "Total Backspaces: " + py_str(member(s, "total_backspaces")),
                "Backspaces / 100 chars: " + py_str(member(s, "backspaces_per_100_chars")), ""});
  add_heading(lines, "BASELINE DATA", 14);
  // These values come from the summary map, not from the stored baseline record, and use different
  // fallback words than the overview.
  lines.insert(lines.end(),
               {"Baseline WPM: " + or_text(member(s, "baseline_wpm"), "Not completed"),
                "Baseline Errors: " + or_text(member(s, "baseline_errors"), "Not recorded"),
                "Baseline Prompts Completed: " +
                    or_text(member(s, "baseline_prompts_completed"), "Not completed"),
                ""});
  add_heading(lines, "WHAT THIS MEANS", 15);
  lines.insert(lines.end(),
               {"KeyStave currently saves practice summaries, baseline results, basic profile "
                "stats, and feedback you submit.",
                "", "This data is stored locally on this computer for testing and review.", "",
                performance_text});
  // performance_text is inserted as one entry, so any newlines inside it pass straight into the
  // box.
  return join(lines, "\n");
}

std::string data_transparency_statement() {
  struct Section {
    const char* heading;
    std::vector<std::string> lines;
  };
  // An empty string within a section's lines yields a blank line inside that section.
  const std::vector<Section> sections = {
      {"WHAT KEYSTAVE RECORDS",
       {"KeyStave records typing activity only while you are typing inside KeyStave lesson boxes.",
        "", "During lessons, KeyStave may save:", "- The lesson text shown on screen",
        "- The characters typed into the lesson box", "- Key press and key release timing",
        "- Mistakes and corrections", "- Backspace use", "- Lesson completion results",
        "- Words-per-minute estimates",
        "- Typing rhythm measurements such as digraph and trigraph timing",
        "- Adaptive lesson information used to choose future practice"}},
      {"WHAT KEYSTAVE DOES NOT RECORD",
       {"KeyStave does not record typing in other programs.",
        "KeyStave does not record passwords typed elsewhere.",
        "KeyStave does not read your emails, browser, documents, chats, or other apps.",
        "KeyStave does not run a hidden background keylogger."}},
      {"LOCAL DATA",
       {"Beta data is saved locally on this computer in KeyStave's local files.",
        "This helps KeyStave remember practice history, feedback, profile settings, and testing "
        "progress."}},
      {"TEST DATA SUBMISSION",
       {"Submitting test data may include lesson records, timing data, mistakes, corrections, "
        "feedback, optional testing-context answers, debug information and a local state "
        "snapshot.",
        "",
        "Before submitting, KeyStave shows a testing summary and asks you to confirm that you "
        "understand what the submission package includes."}},
      {"GIFT CARD INFORMATION",
       {"Gift card name and email are only requested if you are eligible and choose to request "
        "a gift card.",
        "That information is used to send the thank-you gift card or follow up about the beta "
        "submission."}},
      {"FEEDBACK",
       {"Feedback you save inside KeyStave is stored locally until test data is submitted.",
        "Feedback helps identify confusing lessons, uncomfortable practice, bugs, and missing "
        "features."}},
      {"WHY THIS DATA EXISTS",
       {"KeyStave uses typing data to understand patterns inside the lesson box and improve "
        "future lessons.",
        "The goal is to adapt practice to the person typing, not force one standard typing "
        "method."}},
  };
  std::vector<std::string> blocks;
  for (const Section& section : sections) {
    std::vector<std::string> lines;
    // The heading is a const char*, so it is wrapped in std::string to measure it; the rule
    // matches its byte length.
    add_heading(lines, section.heading, std::string(section.heading).size());
    lines.insert(lines.end(), section.lines.begin(), section.lines.end());
    blocks.push_back(join(lines, "\n"));
  }
  // Sections are separated by exactly one blank line, with no newline after the last one.
  return join(blocks, "\n\n");
}

}  // namespace ks
