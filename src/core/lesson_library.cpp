/*
 * Builds the fixed lesson material in one call. Individual items and three difficulty batches,
 * each held in a function-local static, are turned into JSON items by make_item, individual items
 * first. build_lesson_library then adds the fallback pangrams and the per-pattern sentences and
 * words. It picks the baseline prompts by their position in that item array, so reordering the
 * items changes the prompts.
 */
#include "core/lesson_library.hpp"

namespace ks {
namespace {

// Stored flags are only initial values; lesson-text analysis recomputes them.
Json make_item(const std::string& text, const std::string& difficulty, const Json& tags) {
  // Difficulty and tags are copied as given; nothing here checks them against the values the smoke
  // test allows.
  Json item = Json::object();
  item["text"] = text;
  item["tags"] = tags;
  item["difficulty"] = difficulty;
  item["has_punctuation"] = true;
  item["has_capitals"] = true;
  return item;
}

// One hand-tagged sentence; an item can carry "pangram" alongside a difficulty tag.
struct IndividualItem {
  const char* text;
  const char* difficulty;
  std::vector<std::string> tags;
};

// Built on first call and kept for the run: exactly 18 entries, of which positions 0, 7 and 12
// become the baseline prompts.
const std::vector<IndividualItem>& individual_items() {
  static const std::vector<IndividualItem> items = {
      {"Type at a steady pace.", "easy", {"general", "easy", "short"}},
      {"Keep the rhythm steady.", "easy", {"general", "easy", "short"}},
      {"Small steps build skill.", "easy", {"general", "easy", "short"}},
      {"Focus on smooth typing.", "easy", {"general", "easy", "short"}},
      {"Practice one line at a time.", "easy", {"general", "easy", "short"}},
      {"Clear timing helps each sentence feel smoother.", "medium", {"general", "medium"}},
      {"Every lesson gives the system more useful data.", "medium", {"general", "medium"}},
      {"Typing practice works best with steady attention.", "medium", {"general", "medium"}},
      {"The quick brown fox jumps over the lazy dog.", "medium", {"general", "pangram", "medium"}},
      {"Pack my box with five dozen liquor jugs.", "medium", {"general", "pangram", "medium"}},
      {"How vexingly quick daft zebras jump.", "medium", {"general", "pangram", "medium"}},
      {"Quick adjustments can reveal subtle timing patterns.", "hard", {"general", "hard"}},
      {"Complex phrases challenge rhythm, accuracy, and recovery.",
       "hard",
       {"general", "hard", "punctuation", "comma"}},
      {"Sphinx of black quartz judge my vow.", "hard", {"general", "pangram", "hard"}},
      {"Crazy Fredrick bought many very exquisite opal jewels.",
       "hard",
       {"general", "pangram", "hard"}},
      {"Jackdaws love my big sphinx of quartz.", "medium", {"general", "pangram", "medium"}},
      {"A wizard's job is to vex chumps quickly in fog.",
       "hard",
       {"general", "punctuation", "apostrophe", "hard"}},
      {"Bright vixens jump dozy fowl quack.", "medium", {"general", "pangram", "medium"}},
  };
  return items;
}

// Texts sharing one difficulty and one tag list; make_item is called once per text with these
// shared values.
struct LessonBatch {
  const char* difficulty;
  std::vector<std::string> tags;
  std::vector<std::string> texts;
};

// Three batches of 11 easy, 16 medium and 10 hard texts, 37 in all; with the 18 individual items
// that makes 55 lesson items.
const std::vector<LessonBatch>& extra_general_lesson_batches() {
  static const std::vector<LessonBatch> batches = {
      {"easy",
       {"general", "easy", "short"},
       {"Take your time with each key.", "Let your hands settle first.",
        "Use a pace that feels steady.", "Short lessons can still help.",
        "Keep your eyes on the text.", "Rest when your hands feel tired.",
        "Try the same starting spot.", "Accuracy matters more than speed.",
        "Breathe and type on line.", "Smooth typing starts slowly.",
        "WPM stands for Words Per Minute."}},
      {"medium",
       {"general", "medium"},
       {"Consistent practice helps KeyStave learn your typing style.",
        "Small changes in rhythm can reveal useful typing patterns.",
        "A steady starting position helps each lesson compare fairly.",
        "Your best typing style may not look like anyone else's.",
        "The goal is comfortable progress, not perfect form.",
        "Each completed sentence gives KeyStave more timing data.",
        "Try to recover smoothly after a typing mistake.",
        "Clear feedback helps future lessons feel more useful.",
        "Typing speed often improves as accuracy becomes steadier.",
        "Different keyboards can change how each movement feels.",
        "WPM is the number of words typed accurately in one minute.",
        "Some transitions feel easy one day and harder the next.",
        "Short focused practice can be better than rushed repetition.",
        "Let the sentence guide your pace from word to word.",
        "Comfortable typing should not require one perfect method.",
        "Useful practice adapts to the person doing the work."}},
      {"hard",
       {"general", "hard", "punctuation"},
       {"When a sentence feels awkward, slow down and rebuild the rhythm.",
        "Fast typing is useful, but controlled recovery matters just as much.",
        "Typing patterns can shift when fatigue, posture, or focus changes.",
        "A difficult transition may improve after several careful repetitions.",
        "If your hands feel tense, pause briefly before starting the next line.",
        "Precise timing data can show friction that speed alone would miss.",
        "The same sentence can feel different on a laptop, desk, or couch.",
        "Progress may look uneven while the system learns your typing habits.",
        "Some lessons challenge accuracy, while others emphasize movement flow.",
        "A consistent starting position makes adaptive feedback more reliable."}},
  };
  return batches;
}

// Individual items come first, so they keep indices 0–17; the batch texts follow as 18–54, easy,
// then medium, then hard.
Json build_lesson_items() {
  Json items = Json::array();
  for (const auto& item : individual_items())
    items.push_back(make_item(item.text, item.difficulty, item.tags));
  for (const auto& batch : extra_general_lesson_batches())
    for (const auto& text : batch.texts)
      items.push_back(make_item(text, batch.difficulty, batch.tags));
  return items;
}

// An object keyed by two-letter pattern, each value an array of two sentences; the smoke test
// checks only that each value is a non-empty list.
Json build_digraph_sentences() {
  Json material = Json::object();
  material["az"] = {"Amazing lazy zebras zigzag across zones.", "Jazz amazes lazy wizards."};
  material["do"] = {"Dogs do donuts down old roads.", "Do good deeds daily."};
  material["mp"] = {"Jumping lamps shimmer in damp rooms.", "Simple examples improve typing."};
  return material;
}

// Same three keys as the sentence material, with four words per pattern; the smoke test checks
// that each word is non-blank text.
Json build_digraph_words() {
  Json material = Json::object();
  material["az"] = {"amazing", "lazy", "hazard", "zebra"};
  material["do"] = {"dog", "done", "doing", "door"};
  material["mp"] = {"jump", "lamp", "simple", "example"};
  return material;
}

}  // namespace

// sentences repeats the eight pangrams that also appear among the individual items.
LessonLibrary build_lesson_library() {
  LessonLibrary library;
  // lesson_items must be filled before the baseline loop reads indices 0, 7 and 12. These hold
  // "Type at a steady pace.", "Typing practice works best with steady attention." and "Complex
  // phrases challenge rhythm, accuracy, and recovery.".
  library.lesson_items = build_lesson_items();
  library.sentences = {
      "The quick brown fox jumps over the lazy dog.",
      "Pack my box with five dozen liquor jugs.",
      "How vexingly quick daft zebras jump.",
      "Sphinx of black quartz judge my vow.",
      "Crazy Fredrick bought many very exquisite opal jewels.",
      "Jackdaws love my big sphinx of quartz.",
      "A wizard's job is to vex chumps quickly in fog.",
      "Bright vixens jump dozy fowl quack.",
  };
  library.digraph_sentences = build_digraph_sentences();
  library.digraph_words = build_digraph_words();
  // The baseline check takes one easy, one medium and one hard sentence from the library.
  for (int index : {0, 7, 12})
    library.baseline_prompts.push_back(library.lesson_items[index]["text"].get<std::string>());
  return library;
}

}  // namespace ks
