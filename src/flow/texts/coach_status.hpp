#pragma once
// The guide panel's short form of a status message: the panel is narrow, so long or
// multi-line messages are reduced to a few fixed phrases.
#include <string>

namespace ks {

std::string short_status_for_panel(const std::string& message);

}  // namespace ks
