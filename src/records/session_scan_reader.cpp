/*
 * Opens a session file once, stamps its identity and size, and reads it only with pread at
 * explicit offsets, so no call depends on a shared file position. scan_into reads from a given
 * offset up to the stamped size in large blocks. It carries an unfinished line across block edges
 * and reports how far whole lines reached. A later call can resume from committed_end once the
 * file has grown.
 */
#include "records/session_scan_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "records/session_scan_line.hpp"
#include "support/files.hpp"

namespace ks {
namespace {

// 4 << 20 is 4,194,304 bytes per read.
constexpr std::size_t kBlock = std::size_t{4} << 20;

std::int64_t nanoseconds(const timespec& t) {
  // For example, 2 s and 5 ns give 2,000,000,005.
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void add_line(SessionTable& table, std::string_view line) {
  if (auto facts = scan_session_line(line)) table.add(std::move(*facts));
}

}  // namespace

std::optional<SessionFileReader> SessionFileReader::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is an empty answer rather than an error.
    if (errno == ENOENT) return std::nullopt;
    throw FileError(describe_errno(errno, path));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // errno is saved first, so close cannot overwrite it before the message is built.
    const int err = errno;
    ::close(fd);
    throw FileError(describe_errno(err, path));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw FileError(describe_errno(EISDIR, path));
  }
  // The size is fixed here, so a scan reads no further than this even if the file grows
  // afterwards.
  FileStamp stamp{st.st_dev, st.st_ino, static_cast<std::uint64_t>(st.st_size),
                  nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
  return SessionFileReader(fd, path, stamp);
}

SessionFileReader::SessionFileReader(int fd, std::filesystem::path path, FileStamp stamp)
    : fd_(fd), path_(std::move(path)), stamp_(stamp) {}

SessionFileReader::SessionFileReader(SessionFileReader&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), stamp_(other.stamp_) {
  // The moved-from object gets -1, so its destructor leaves the descriptor to the new owner.
  other.fd_ = -1;
}

SessionFileReader::~SessionFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t SessionFileReader::read_some(char* into, std::uint64_t offset,
                                         std::size_t length) const {
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd_, into + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      // A call interrupted by a signal is simply retried.
      if (errno == EINTR) continue;
      throw FileError(describe_errno(errno, path_));
    }
    // End of file comes before length, so the count is short.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::string SessionFileReader::read_at(std::uint64_t offset, std::size_t length) const {
  std::string out(length, '\0');
  // The string shrinks to what was read, and an offset at or past the end gives an empty string.
  out.resize(read_some(out.data(), offset, length));
  return out;
}

ScanOutcome SessionFileReader::scan_into(SessionTable& table, std::uint64_t from) const {
  ScanOutcome outcome{from, table.rows.size(), true};
  std::string buffer;
  std::size_t carried = 0;  // bytes of an unfinished line at the front of the buffer
  std::uint64_t offset = from;
  while (offset < stamp_.size) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, stamp_.size - offset));
    buffer.resize(carried + want);
    const std::size_t got = read_some(buffer.data() + carried, offset, want);
    // This is the file offset of buffer[0], which lags the read offset by the carried bytes. With
    // 10 bytes carried and offset 4194304, a break at index 25 sets committed_end to 4194294 + 26.
    const std::uint64_t buffer_offset = offset - carried;
    offset += got;
    const std::size_t filled = carried + got;
    std::size_t start = 0;
    while (const void* nl = std::memchr(buffer.data() + start, '\n', filled - start)) {
      const auto end = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer.data());
      add_line(table, std::string_view(buffer.data() + start, end - start));
      start = end + 1;
      outcome.committed_end = buffer_offset + start;
      outcome.committed_rows = table.rows.size();
    }
    carried = filled - start;
    // The unfinished tail moves to the front, and the next block is read in behind it.
    std::memmove(buffer.data(), buffer.data() + start, carried);
    // The file is shorter than the stamp said, so the scan stops there.
    if (got < want) {
      outcome.complete = false;
      break;
    }
  }
  // A final line without a break still adds its row, but committed_end and committed_rows stay
  // before it.
  if (carried > 0) add_line(table, std::string_view(buffer.data(), carried));
  return outcome;
}

}  // namespace ks
