#pragma once
// Reads a session file's bytes in large blocks and feeds each line to the line
// scanner. Lines that end in a line break are "committed": appends never change
// them. A last line without a break may still be completed by the next append.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "records/session_scan_table.hpp"

namespace ks {

// What identifies one state of a file's content, short of reading it.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

struct ScanOutcome {
  std::uint64_t committed_end = 0;  // offset just after the last line break read
  std::size_t committed_rows = 0;   // table rows that come from committed lines
  bool complete = true;             // false when the file was shorter than its stamp said
};

class SessionFileReader {
 public:
  // nullopt when the file does not exist; FileError on other failures.
  static std::optional<SessionFileReader> open(const std::filesystem::path& path);
  SessionFileReader(SessionFileReader&& other) noexcept;
  SessionFileReader& operator=(SessionFileReader&&) = delete;
  ~SessionFileReader();

  const FileStamp& stamp() const { return stamp_; }
  // Up to `length` bytes at `offset`.
  std::string read_at(std::uint64_t offset, std::size_t length) const;
  // Adds the records of the bytes from `from` to the stamp's size, in order.
  ScanOutcome scan_into(SessionTable& table, std::uint64_t from) const;

 private:
  SessionFileReader(int fd, std::filesystem::path path, FileStamp stamp);
  std::size_t read_some(char* into, std::uint64_t offset, std::size_t length) const;

  int fd_ = -1;
  std::filesystem::path path_;
  FileStamp stamp_;
};

}  // namespace ks
