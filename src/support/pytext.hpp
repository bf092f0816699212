#pragma once
// How values read in texts shown to people and on the console: lists as
// ['a', 'b'], maps as {'k': 1}, booleans True/False, missing values None.
#include <string>

#include "support/json.hpp"

namespace ks {

std::string py_repr(const Json& value);         // repr(): strings quoted
std::string py_str(const Json& value);          // str(): strings bare
std::string py_bool(bool value);                // "True" / "False"
std::string py_quote(const std::string& text);  // repr() of one string

}  // namespace ks
