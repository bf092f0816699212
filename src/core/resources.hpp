#pragma once
// Read-only assets (window icon, wizard background) live beside the program, never
// in the working directory, which holds the typist's data.
#include <string>
#include <string_view>

namespace ks {

// The folder of the running executable joined with relative_path; the file need not exist.
std::string resource_path(std::string_view relative_path);

}  // namespace ks
