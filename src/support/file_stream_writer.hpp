#pragma once
// A whole file written piece by piece: the pieces go to a temporary file in the same
// folder, which takes the target's place only on commit, so a large document never
// needs to be held in memory and a failure never leaves a truncated target. The new
// file keeps the mode of the one it replaces; a symbolic link stays and its target is
// replaced. replace_file_atomically is this writer given the whole content at once.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/files.hpp"

namespace ks {

class FileStreamWriter {
 public:
  // Creates the temporary file; FileError when it cannot, or when the target exists
  // and is not a regular file.
  explicit FileStreamWriter(std::filesystem::path target, FileSync sync = FileSync::full);
  // Removes the temporary file unless committed.
  ~FileStreamWriter();
  FileStreamWriter(const FileStreamWriter&) = delete;
  FileStreamWriter& operator=(const FileStreamWriter&) = delete;

  // Buffered; FileError on a failed write.
  void write(std::string_view data);
  // Flushes, forces the content to the disk (unless FileSync::skip) and renames it
  // over the target.
  void commit();
  std::uintmax_t bytes_written() const { return written_; }

 private:
  void flush();

  std::filesystem::path path_;    // as given, for messages
  std::filesystem::path target_;  // the file a link chain ends at
  FileSync sync_;
  bool replacing_ = false;
  uid_t old_uid_ = 0;
  gid_t old_gid_ = 0;
  mode_t old_mode_ = 0;
  std::string temp_;
  int fd_ = -1;
  std::string buffer_;
  std::uintmax_t written_ = 0;
  bool committed_ = false;
};

}  // namespace ks
