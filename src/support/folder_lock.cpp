/*
 * Opens or creates the lock file without following a symbolic link, falling back to read-only, and
 * tries a non-blocking exclusive flock. The descriptor stays open while the lock is held and is
 * closed at once otherwise.
 */
#include "support/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace ks {

FolderLock::FolderLock(const std::filesystem::path& folder) {
  const auto path = folder / FOLDER_LOCK_FILE;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0)
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // flock needs no write access
  // With no descriptor the outcome stays unavailable.
  if (fd_ < 0) return;
  int result;
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    outcome_ = Outcome::held;
  } else {
    // EWOULDBLOCK means another holder; any other failure counts as unavailable.
    outcome_ = errno == EWOULDBLOCK ? Outcome::taken : Outcome::unavailable;
    ::close(fd_);
    fd_ = -1;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace ks
