#include "support/line_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "support/files.hpp"

namespace ks {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kProbe = std::size_t{64} << 10;

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The first block read from the end: a reader that wants only the newest lines often
// stops within it. Later blocks double up to kBlock.
constexpr std::size_t kFirstBackwardBlock = std::size_t{1} << 20;
// A read buffer up to this size is kept for the thread's next read.
constexpr std::size_t kKeptBuffer = std::size_t{8} << 20;

thread_local std::atomic<std::uint64_t>* counted_reads = nullptr;

// The thread's spare read buffer: one of megabytes made afresh costs a page fault for
// every page read into it, on every read.
thread_local std::unique_ptr<char[]> spare_buffer;
thread_local std::size_t spare_capacity = 0;

// A buffer for one read, taken from the thread's spare one (a read within another's
// visit makes its own) and given back when it is small enough to keep. Not zeroed:
// every byte passed on was read into it first.
class ReadBuffer {
 public:
  ReadBuffer() : data_(std::move(spare_buffer)), capacity_(spare_capacity) { spare_capacity = 0; }
  ~ReadBuffer() {
    if (capacity_ > kKeptBuffer || capacity_ <= spare_capacity) return;
    spare_buffer = std::move(data_);
    spare_capacity = capacity_;
  }
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;

  // Room for `size` bytes, the first `keep` of them kept.
  char* reserve(std::size_t size, std::size_t keep) {
    if (size > capacity_) {
      // Lines carried from block to block grow it little by little: every new buffer
      // costs a page fault per page, so it grows by half at least.
      size = std::max(size, capacity_ + capacity_ / 2);
      auto larger = std::make_unique_for_overwrite<char[]>(size);
      if (keep > 0) std::memcpy(larger.get(), data_.get(), keep);
      data_ = std::move(larger);
      capacity_ = size;
    }
    return data_.get();
  }
  char* data() const { return data_.get(); }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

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
  for_each_line_at(from, to, [&](std::uint64_t, std::string_view line) { visit(line); });
}

void LineFile::for_each_line_at(
    std::uint64_t from, std::uint64_t to,
    const std::function<void(std::uint64_t, std::string_view)>& visit) const {
  ReadBuffer buffer;
  std::size_t carried = 0;  // bytes of an unfinished line at the front of the buffer
  bool overlong = false;    // that line passed kMaxLineBytes; its bytes were dropped
  std::uint64_t line_at = from;
  auto emit = [&](std::string_view line, std::uint64_t next) {
    visit(line_at, overlong || line.size() > kMaxLineBytes ? kOverlongLine : line);
    overlong = false;
    line_at = next;
  };
  std::uint64_t offset = from;
  while (offset < to) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, to - offset));
    char* const data = buffer.reserve(carried + want, carried);
    const std::size_t got = read_some(data + carried, offset, want);
    offset += got;
    const std::size_t filled = carried + got;
    const std::uint64_t buffer_at = offset - filled;
    std::size_t start = 0;
    while (const void* nl = std::memchr(data + start, '\n', filled - start)) {
      const auto end = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
      emit(std::string_view(data + start, end - start), buffer_at + end + 1);
      start = end + 1;
    }
    carried = filled - start;
    if (overlong || carried > kMaxLineBytes) {
      overlong = true;
      carried = 0;
    }
    std::memmove(data, data + start, carried);
    if (got < want) break;
  }
  if (carried > 0 || overlong) emit(std::string_view(buffer.data(), carried), offset);
}

void LineFile::for_each_line_backward(std::uint64_t to,
                                      const std::function<bool(std::string_view)>& visit) const {
  std::uint64_t pos = to;
  ReadBuffer data;
  std::string head;       // the start of a line whose beginning lies in an earlier block
  bool overlong = false;  // that line passed kMaxLineBytes; its bytes were dropped
  auto emit = [&](std::string_view line) {
    const bool skip = overlong || line.size() > kMaxLineBytes;
    overlong = false;
    return visit(skip ? kOverlongLine : line);
  };
  bool first = true;
  std::size_t block = kFirstBackwardBlock;
  while (pos > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block, pos));
    block = std::min(block * 2, kBlock);
    pos -= want;
    char* const bytes = data.reserve(want + head.size(), 0);
    if (read_some(bytes, pos, want) < want) return;
    std::memcpy(bytes + want, head.data(), head.size());
    std::string_view view(bytes, want + head.size());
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
