#include "support/line_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/files.hpp"

namespace ks {
namespace {

constexpr std::size_t kBlock = std::size_t{4} << 20;
constexpr std::size_t kProbe = std::size_t{64} << 10;

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

thread_local std::atomic<std::uint64_t>* counted_reads = nullptr;

}  // namespace

CountedLineReads::CountedLineReads(std::atomic<std::uint64_t>& bytes) { counted_reads = &bytes; }
CountedLineReads::~CountedLineReads() { counted_reads = nullptr; }

std::optional<LineFile> LineFile::open(const std::filesystem::path& path, std::stop_token stop) {
  const int fd = open_regular_file(path);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw FileError(describe_errno(err, path));
  }
  FileStamp stamp{st.st_dev, st.st_ino, static_cast<std::uint64_t>(st.st_size),
                  nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
  return LineFile(fd, path, stamp, std::move(stop));
}

LineFile::LineFile(int fd, std::filesystem::path path, FileStamp stamp, std::stop_token stop)
    : fd_(fd), path_(std::move(path)), stamp_(stamp), stop_(std::move(stop)) {}

LineFile::LineFile(LineFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      stamp_(other.stamp_),
      stop_(std::move(other.stop_)),
      complete_(other.complete_) {
  other.fd_ = -1;
}

LineFile::~LineFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t LineFile::read_some(char* into, std::uint64_t offset, std::size_t length) const {
  if (stop_.stop_requested()) throw ReadsStopped{};
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd_, into + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(describe_errno(errno, path_));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < length) complete_ = false;
  if (counted_reads) counted_reads->fetch_add(got, std::memory_order_relaxed);
  return got;
}

std::string LineFile::read_at(std::uint64_t offset, std::size_t length) const {
  std::string out(length, '\0');
  out.resize(read_some(out.data(), offset, length));
  return out;
}

std::uint64_t LineFile::committed_end() const {
  std::uint64_t end = stamp_.size;
  std::string block;
  while (end > 0) {
    const std::uint64_t start = end - std::min<std::uint64_t>(kProbe, end);
    block = read_at(start, static_cast<std::size_t>(end - start));
    if (block.size() != end - start) return 0;
    if (const void* nl = ::memrchr(block.data(), '\n', block.size()))
      return start + static_cast<std::uint64_t>(static_cast<const char*>(nl) - block.data()) + 1;
    end = start;
  }
  return 0;
}

void LineFile::for_each_line(std::uint64_t from, std::uint64_t to,
                             const std::function<void(std::string_view)>& visit) const {
  std::string buffer;
  std::size_t carried = 0;  // bytes of an unfinished line at the front of the buffer
  bool overlong = false;    // that line passed kMaxLineBytes; its bytes were dropped
  auto emit = [&](std::string_view line) {
    visit(overlong || line.size() > kMaxLineBytes ? kOverlongLine : line);
    overlong = false;
  };
  std::uint64_t offset = from;
  while (offset < to) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, to - offset));
    buffer.resize(carried + want);
    const std::size_t got = read_some(buffer.data() + carried, offset, want);
    offset += got;
    const std::size_t filled = carried + got;
    std::size_t start = 0;
    while (const void* nl = std::memchr(buffer.data() + start, '\n', filled - start)) {
      const auto end = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer.data());
      emit(std::string_view(buffer.data() + start, end - start));
      start = end + 1;
    }
    carried = filled - start;
    if (overlong || carried > kMaxLineBytes) {
      overlong = true;
      carried = 0;
    }
    std::memmove(buffer.data(), buffer.data() + start, carried);
    if (got < want) break;
  }
  if (carried > 0 || overlong) emit(std::string_view(buffer.data(), carried));
}

void LineFile::for_each_line_backward(std::uint64_t to,
                                      const std::function<bool(std::string_view)>& visit) const {
  std::uint64_t pos = to;
  std::string data;
  std::string head;       // the start of a line whose beginning lies in an earlier block
  bool overlong = false;  // that line passed kMaxLineBytes; its bytes were dropped
  auto emit = [&](std::string_view line) {
    const bool skip = overlong || line.size() > kMaxLineBytes;
    overlong = false;
    return visit(skip ? kOverlongLine : line);
  };
  bool first = true;
  while (pos > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, pos));
    pos -= want;
    data.resize(want);
    if (read_some(data.data(), pos, want) < want) return;
    data += head;
    std::string_view view(data);
    // A final line break ends the last line rather than starting an empty one.
    if (first && !view.empty() && view.back() == '\n') view.remove_suffix(1);
    first = false;
    while (const void* nl = ::memrchr(view.data(), '\n', view.size())) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(nl) - view.data());
      if (!emit(view.substr(at + 1))) return;
      view = view.substr(0, at);
    }
    if (overlong || view.size() > kMaxLineBytes) {
      overlong = true;
      head.clear();
    } else {
      head.assign(view);
    }
  }
  if (!first) emit(head);
}

}  // namespace ks
