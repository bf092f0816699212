/*
 * Returns the first code point of text upper-cased (by slice) followed by the rest lower-cased.
 */
#include "support/capitalize.hpp"

#include "support/text.hpp"

namespace ks {

std::string capitalize(std::string_view text) {
  return to_upper(slice(text, 0, 1)) + to_lower(slice_from(text, 1));
}

}  // namespace ks
