#pragma once
// File primitives. Writers throw FileError (callers decide whether a failure is
// printed, logged or shown); readers treat a missing file as empty.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

namespace fs = std::filesystem;

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Appends one line and a line break in a single write. When the file does not end
// in a line break (a torn last record), one is written first so the damaged line
// never swallows this record. A write that fails part way (a full disk) is cut off
// again, so the file keeps only whole lines; when even that fails, the FileError
// names both failures for the caller to print.
void append_line(const fs::path& path, std::string_view line);

// Whether a replaced file is forced to the disk before it takes the old one's place.
// Either way a crashed program never leaves a truncated file; `skip` only gives up
// durability across a power loss, which suits the snapshots rewritten on every key.
enum class FileSync { full, skip };

// Writes the whole file to a temporary file in the same folder, then renames it
// over the target, so a crash never leaves a truncated file. The new file keeps the
// mode of the one it replaces; a symbolic link stays and its target is replaced.
// Refuses (FileError) to replace anything that is not a regular file.
void replace_file_atomically(const fs::path& path, std::string_view content,
                             FileSync sync = FileSync::full);

// Whole content; nullopt when the file is missing; FileError on other failures.
std::optional<std::string> read_file(const fs::path& path);

// Lines without their line breaks (LF or CR LF); empty when missing; FileError on other failures.
std::vector<std::string> read_lines(const fs::path& path);

// Calls visit for each line from the last to the first, reading from the end in
// blocks (through LineFile, the one line reader), until visit returns false. Missing file: no
// calls. FileError on other failures.
void for_each_line_reverse(const fs::path& path,
                           const std::function<bool(std::string_view)>& visit);

// Calls visit for each line in order until it returns false. Same failure rules.
void for_each_line(const fs::path& path, const std::function<bool(std::string_view)>& visit);

// The temporary file replace_file_atomically writes beside NAME is
// ".NAME.keystave-tmp-XXXXXX": a mark nobody else writes, so clean-up never takes a
// file of someone else's. Its name is longer than NAME by this many bytes.
inline constexpr std::string_view kTemporaryMark = ".keystave-tmp-";
inline constexpr std::size_t kTemporaryNameExtraBytes = 1 + kTemporaryMark.size() + 6;
// The longest file name (in bytes) that replace_file_atomically can write.
inline constexpr std::size_t kMaxReplaceableNameBytes = 255 - kTemporaryNameExtraBytes;

// Removes the temporary files replace_file_atomically leaves behind when the program
// dies mid-write from the folder. Only safe while no other copy of the program can be
// writing there.
void remove_stale_temporary_files(const fs::path& folder);
// Removes those left beside one file only (an export, say, in a folder of the user's).
void remove_stale_temporary_files_of(const fs::path& target);

// Lines longer than this (far beyond any record) are not held in memory: the line
// readers pass kOverlongLine in their place, a text no JSON reader accepts.
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;
inline constexpr std::string_view kOverlongLine = "\x01 line too long";

// Opens a file for reading (O_RDONLY | flags); -1 with errno ENOENT when missing.
// Anything but a regular file (a folder, a FIFO, a device) is refused with FileError,
// and opening never blocks on a FIFO.
int open_regular_file(const fs::path& path, int flags = 0);

bool file_exists(const fs::path& path);
std::uintmax_t file_size_or_zero(const fs::path& path);

// "[Errno 2] No such file or directory: 'x'"-style text for the current errno.
std::string describe_errno(int err, const fs::path& path);

}  // namespace ks
