#pragma once
// The session record of a typed sentence: what was typed and how, with its analysis.
// Completion saves this record; the benchmarks and the replay tests build theirs the
// same way, so what they measure and check is what the program writes.
#include <string>

#include "engine/sentence_analysis.hpp"
#include "support/json.hpp"

namespace ks {

// The sentence as typed: everything a record keeps besides the analysis.
struct TypedSentence {
  double timestamp = 0;
  std::string user;
  std::string target_text;
  std::string final_typed_text;
  bool completed_clean = false;
  Json error_events = Json::array();
  Json keystrokes = Json::array();
  Json digraphs = Json::array();
  Json session_signals = Json::object();
  Json lesson_decision_receipt = nullptr;
};

// The record, keys in file order.
Json build_sentence_record(TypedSentence typed, SentenceAnalysis analysis);

}  // namespace ks
