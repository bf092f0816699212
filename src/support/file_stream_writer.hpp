#pragma once
// A whole file written piece by piece: the pieces go to a temporary file in the same
// folder, which takes the target's place only on commit, so a large document never
// needs to be held in memory and a failure never leaves a truncated target. The new
// file keeps the mode of the one it replaces; a symbolic link stays and its target is
// replaced. replace_file_atomically is this writer given the whole content at once.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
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
  // The buffer itself, for a writer that builds its text in place instead of in a
  // string of its own: append to it (or cut back what was appended), then settle().
  std::string& pending();
  void settle();

 private:
  // A large file's pieces are written by a second thread (support/worker) while the
  // next piece is built; `Background` holds it, started with the first full buffer.
  struct Background;
  void flush();
  void send(std::string_view data);
  void wait_for_background();
  void stop_background() noexcept;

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
  std::uintmax_t sent_ = 0;     // written, by whichever thread writes now
  std::uintmax_t started_ = 0;  // of which writeback has been started
  bool committed_ = false;
  std::unique_ptr<Background> background_;
};

}  // namespace ks
