#pragma once
// Python's str.capitalize: the first character upper-cased, the rest lower-cased, by
// Unicode code points ("hIGH" -> "High", "élan" -> "Élan", "" -> "", "9a" -> "9a").
#include <string>
#include <string_view>

namespace ks {

std::string capitalize(std::string_view text);

}  // namespace ks
