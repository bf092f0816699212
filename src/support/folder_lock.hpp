#pragma once
// An exclusive lock on a data folder, held for the life of the program, so that two
// copies never write the same files over each other. It is an flock on a hidden file
// in the folder: the kernel releases it when the holder exits or crashes.
#include <filesystem>

namespace ks {

inline constexpr const char* FOLDER_LOCK_FILE = ".keystave.lock";

class FolderLock {
 public:
  enum class Outcome {
    held,        // this process holds the folder
    taken,       // another process holds it
    unavailable  // no lock file could be made (a read-only folder): nobody can hold it
  };

  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  Outcome outcome() const { return outcome_; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::unavailable;
};

}  // namespace ks
