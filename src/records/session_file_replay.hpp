#pragma once
// `keystave-data replay`: the sentence analysis re-run over a session file, record by
// record, to check submitted data.
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace ks {

// Writes one compact line per record of the profile, in file order; returns how many.
// Throws FileError when the file exists but cannot be read.
std::size_t replay_sessions(const std::filesystem::path& sessions_file, const std::string& user,
                            std::ostream& out);

}  // namespace ks
