#pragma once
// Turns a few practice words into a short instruction sentence, so movement lessons
// read as sentences rather than word lists.
#include <string>
#include <vector>

#include "support/random.hpp"

namespace ks {

// 3 to 5 of the words (a random sample) in one of four sentence shapes; with no words,
// one of the fallback sentences. "period_only" makes sure the sentence ends with ".".
std::string build_sentence_from_words(const std::vector<std::string>& words,
                                      const std::vector<std::string>& fallback_sentences,
                                      Random& random,
                                      const std::string& punctuation_mode = "period_only");

}  // namespace ks
