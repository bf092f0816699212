/*
 * Builds a practice sentence by sampling three to five words and wrapping them in one of four
 * templates made from fixed starter and connector phrase lists. The random source makes every
 * choice.
 */
#include "core/word_sentence.hpp"

#include <algorithm>

#include "support/capitalize.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

const std::vector<std::string> STARTERS = {"Practice typing", "Try typing", "Work on typing",
                                           "Focus on typing", "Keep practicing"};
const std::vector<std::string> CONNECTORS = {"smoothly", "with control", "at a steady pace",
                                             "carefully", "with rhythm"};

// Shape 0 puts the words between a starter and a connector; shape 1 splits them after two with
// "and"; shape 2 capitalizes them into a statement; any other index uses the "to build
// consistency" ending.
std::string build_shape(std::size_t shape, const std::vector<std::string>& chosen, Random& random) {
  const std::string words = join(chosen, " ");
  switch (shape) {
    case 0: {
      const std::string starter = random.choice(STARTERS);
      return starter + " " + words + " " + random.choice(CONNECTORS) + ".";
    }
    case 1: {
      // The split is capped at the word count, so the iterator never passes end; e.g. three words
      // give "a b and c".
      const auto split = chosen.begin() + std::min<std::size_t>(2, chosen.size());
      const std::string first_two = join({chosen.begin(), split}, " ");
      const std::string rest = join({split, chosen.end()}, " ");
      const std::string starter = random.choice(STARTERS);
      return starter + " " + first_two + " and " + rest + " " + random.choice(CONNECTORS) + ".";
    }
    case 2:
      return capitalize(words) + " can help improve your typing flow.";
    default:
      return random.choice(STARTERS) + " " + words + " to build consistency.";
  }
}

}  // namespace

std::string build_sentence_from_words(const std::vector<std::string>& words,
                                      const std::vector<std::string>& fallback_sentences,
                                      Random& random, const std::string& punctuation_mode) {
  if (words.empty()) return random.choice(fallback_sentences);
  // The sample is never larger than the list, so a list of two words yields both of them.
  const auto wanted = static_cast<std::size_t>(random.integer(3, 5));
  std::vector<std::string> chosen;
  for (std::size_t i : random.sample(words.size(), std::min(wanted, words.size())))
    chosen.push_back(words[i]);
  std::string sentence = strip(build_shape(random.index(4), chosen, random));
  // Only an exact "period_only" adds the period; shapes 0, 1 and 2 already end with one, so in
  // practice only shape 3 changes.
  if (punctuation_mode == "period_only" && !ends_with(sentence, ".")) sentence += ".";
  return sentence;
}

}  // namespace ks
