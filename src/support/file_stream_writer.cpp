/*
 * Writes a file through a one-mebibyte buffer into a hidden temporary beside the target and puts
 * it in the target's place on commit. Commit flushes, fsyncs, sets mode 0644, closes and renames
 * the file over the target. The destructor closes the descriptor and unlinks the temporary unless
 * commit finished, so an abandoned or failed write leaves the target as it was.
 */
#include "support/file_stream_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/files.hpp"

namespace ks {
namespace {
constexpr std::size_t kBufferBytes = 1 << 20;
}

FileStreamWriter::FileStreamWriter(std::filesystem::path target) : target_(std::move(target)) {
  const auto folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  // mkostemp replaces the trailing XXXXXX in place, which is why temp_ is passed as writable data.
  temp_ = (folder / ("." + target_.filename().string() + ".tmp-XXXXXX")).string();
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) throw FileError(describe_errno(errno, target_));
  buffer_.reserve(kBufferBytes);
}

FileStreamWriter::~FileStreamWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

void FileStreamWriter::write(std::string_view data) {
  written_ += data.size();
  // With 900 KiB buffered, a 100 KiB piece is appended; a 200 KiB piece first flushes the 900 KiB,
  // then is appended.
  if (buffer_.size() + data.size() <= kBufferBytes) {
    buffer_.append(data);
    return;
  }
  flush();
  if (data.size() >= kBufferBytes) {
    buffer_.assign(data);  // large pieces go straight out
    flush();
  } else {
    buffer_.append(data);
  }
}

void FileStreamWriter::flush() {
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(describe_errno(errno, target_));
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  buffer_.clear();
}

void FileStreamWriter::commit() {
  flush();
  if (::fsync(fd_) != 0) throw FileError(describe_errno(errno, target_));
  ::fchmod(fd_, 0644);
  const int fd = fd_;
  // fd_ is cleared before close so the destructor never closes it a second time, even when close
  // fails.
  fd_ = -1;
  if (::close(fd) != 0) throw FileError(describe_errno(errno, target_));
  if (::rename(temp_.c_str(), target_.c_str()) != 0)
    throw FileError(describe_errno(errno, target_));
  committed_ = true;
}

}  // namespace ks
