#pragma once
// A whole file written piece by piece: the pieces go to a temporary file in the same
// folder, which takes the target's place only on commit, so a large document never
// needs to be held in memory and a failure never leaves a truncated target.
#include <filesystem>
#include <string>
#include <string_view>

namespace ks {

class FileStreamWriter {
 public:
  // Creates the temporary file; FileError when it cannot.
  explicit FileStreamWriter(std::filesystem::path target);
  // Removes the temporary file unless committed.
  ~FileStreamWriter();
  FileStreamWriter(const FileStreamWriter&) = delete;
  FileStreamWriter& operator=(const FileStreamWriter&) = delete;

  // Buffered; FileError on a failed write.
  void write(std::string_view data);
  // Flushes, forces the content to the disk and renames it over the target.
  void commit();
  std::uintmax_t bytes_written() const { return written_; }

 private:
  void flush();

  std::filesystem::path target_;
  std::string temp_;
  int fd_ = -1;
  std::string buffer_;
  std::uintmax_t written_ = 0;
  bool committed_ = false;
};

}  // namespace ks
