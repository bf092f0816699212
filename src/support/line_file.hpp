#pragma once
// An open text file read by lines at given byte offsets, in large blocks: forward
// from an offset, or backward from one, for readers that want only the newest
// lines. Lines that end in a line break are "committed": appends never change
// them, while a last line without a break may still be completed by the next append.
// A line longer than kMaxLineBytes is passed as kOverlongLine (see files.hpp) without
// being held in memory.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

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

// Thrown by a read of a LineFile opened with a stop token once a stop is requested,
// so reads done ahead of need in the background end within a block after the app
// stops wanting them.
struct ReadsStopped : std::exception {
  const char* what() const noexcept override { return "reads stopped"; }
};

// Adds every byte a LineFile reads on this thread, while it lives, to `bytes` (which
// another thread may read, to show how far a long reading has come). One at a time
// per thread.
class CountedLineReads {
 public:
  explicit CountedLineReads(std::atomic<std::uint64_t>& bytes);
  ~CountedLineReads();
  CountedLineReads(const CountedLineReads&) = delete;
  CountedLineReads& operator=(const CountedLineReads&) = delete;
};

class LineFile {
 public:
  // nullopt when the file does not exist; FileError on other failures (anything but a
  // regular file too: a FIFO would block the reader forever). Every read checks `stop`
  // first and throws ReadsStopped once it is requested.
  static std::optional<LineFile> open(const std::filesystem::path& path, std::stop_token stop = {});
  LineFile(LineFile&& other) noexcept;
  LineFile& operator=(LineFile&&) = delete;
  ~LineFile();

  const FileStamp& stamp() const { return stamp_; }
  // False once a read found the file shorter than its stamp said (it shrank meanwhile).
  bool complete() const { return complete_; }
  // Up to `length` bytes at `offset`.
  std::string read_at(std::uint64_t offset, std::size_t length) const;
  // The offset just after the last line break within the stamp's size; 0 when none.
  std::uint64_t committed_end() const;
  // Each line of the bytes [from, to) in file order, without its line break.
  void for_each_line(std::uint64_t from, std::uint64_t to,
                     const std::function<void(std::string_view line)>& visit) const;
  // The same with the offset at which each line starts.
  void for_each_line_at(
      std::uint64_t from, std::uint64_t to,
      const std::function<void(std::uint64_t offset, std::string_view line)>& visit) const;
  // Each line of the bytes [0, to) from the last to the first, until visit returns
  // false. `to` is a line boundary: a break just before it ends the last line.
  void for_each_line_backward(std::uint64_t to,
                              const std::function<bool(std::string_view line)>& visit) const;

 private:
  LineFile(int fd, std::filesystem::path path, FileStamp stamp, std::stop_token stop);
  std::size_t read_some(char* into, std::uint64_t offset, std::size_t length) const;

  int fd_ = -1;
  std::filesystem::path path_;
  FileStamp stamp_;
  std::stop_token stop_;
  mutable bool complete_ = true;
};

}  // namespace ks
