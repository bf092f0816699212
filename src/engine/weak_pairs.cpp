#include "engine/weak_pairs.hpp"

#include "engine/candidate_fields.hpp"
#include "support/text.hpp"

namespace ks {

std::vector<std::string> weak_pairs(const Json& slowest) {
  std::vector<std::string> pairs;
  if (!slowest.is_array()) return pairs;
  for (std::size_t i = 0; i < slowest.size() && i < 3; ++i)
    pairs.push_back(to_lower(text_field(slowest[i], "digraph")));
  return pairs;
}

}  // namespace ks
