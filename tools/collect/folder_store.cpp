/*
 * Keeps each package as a file named by its key in one folder. write() streams an upload into a
 * hidden part file and renames it onto the key only when exactly the announced size arrived and
 * was synced. keys() skips hidden files, so part files never appear as packages.
 * remove_stale_parts() clears part files left by uploads whose process died.
 */
#include "folder_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ks::collect {
namespace fs = std::filesystem;

namespace {

// These errors are told apart so that the caller gets no_space rather than failed.
bool is_space_error(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FolderStore::FolderStore(fs::path dir) : dir_(std::move(dir)) { fs::create_directories(dir_); }

std::optional<std::uint64_t> FolderStore::stored_size(const std::string& key) {
  struct stat st {};
  if (::stat((dir_ / key).c_str(), &st) != 0) {
    // A missing file means no package; any other stat error means the store cannot be read.
    if (errno == ENOENT) return std::nullopt;
    throw StoreUnavailable(std::string("cannot look at a stored package: ") + std::strerror(errno));
  }
  return static_cast<std::uint64_t>(st.st_size);
}

void FolderStore::remove(const std::string& key) {
  std::error_code ignored;
  // Errors are ignored, so removing a key that does not exist does nothing.
  fs::remove(dir_ / key, ignored);
}

std::vector<std::string> FolderStore::keys(const std::string& prefix) {
  std::vector<std::string> out;
  // rfind(prefix, 0) == 0 is a starts-with test; only visible regular .json files are listed.
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.is_regular_file() && entry.path().extension() == ".json" &&
        entry.path().filename().string().front() != '.' &&
        entry.path().filename().string().rfind(prefix, 0) == 0)
      out.push_back(entry.path().filename().string());
  return out;
}

WriteOutcome FolderStore::write(const std::string& key, const std::string& claim,
                                std::uint64_t size, const std::function<void(const Sink&)>& read,
                                std::string& error) {
  // Key "a.json" with claim "x1" gives ".a.json.x1.part", whose leading dot hides it from keys().
  const fs::path part = dir_ / ("." + key + "." + claim + ".part");
  Fd out;
  // O_EXCL fails when the part file already exists, so this upload cannot write into another's
  // file.
  out.fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out.fd < 0) {
    error = std::string("cannot create ") + part.string() + ": " + std::strerror(errno);
    return is_space_error(errno) ? WriteOutcome::no_space : WriteOutcome::failed;
  }
  std::uint64_t received = 0;
  int write_errno = 0;
  read([&](const char* data, std::size_t n) {
    received += n;
    // Counting before writing stops an overlong body before its extra bytes reach the disk;
    // received then exceeds size, and the result is wrong_size.
    if (received > size) return false;
    while (n > 0) {
      const ssize_t done = ::write(out.fd, data, n);
      if (done < 0) {
        if (errno == EINTR) continue;
        write_errno = errno;
        return false;
      }
      data += done;
      n -= static_cast<std::size_t>(done);
    }
    return true;
  });
  // fsync runs only for a complete and error-free body, so only data that reached the disk is
  // renamed onto the key.
  if (write_errno == 0 && received == size && ::fsync(out.fd) != 0) write_errno = errno;
  auto drop = [&](WriteOutcome outcome) {
    ::unlink(part.c_str());
    return outcome;
  };
  if (write_errno != 0) {
    error = std::string("cannot write ") + part.string() + ": " + std::strerror(write_errno);
    return drop(is_space_error(write_errno) ? WriteOutcome::no_space : WriteOutcome::failed);
  }
  if (received != size) return drop(WriteOutcome::wrong_size);
  // The rename replaces any file already at the key, and the package appears all at once because
  // it happens within one folder.
  if (::rename(part.c_str(), (dir_ / key).c_str()) != 0) {
    error = std::string("cannot store ") + key + ": " + std::strerror(errno);
    return drop(WriteOutcome::failed);
  }
  Fd folder;
  folder.fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Syncing the folder makes the rename itself durable; a failure here is ignored.
  if (folder.fd >= 0) ::fsync(folder.fd);
  return WriteOutcome::stored;
}

int FolderStore::remove_stale_parts(double before) {
  int removed = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    if (name.front() != '.' || entry.path().extension() != ".part") continue;
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) != 0) continue;
    // An mtime of 990 with before set to 1000 removes the part; a failure to unlink is not
    // counted.
    if (static_cast<double>(st.st_mtime) < before && ::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace ks::collect
