/*
 * Implements the file primitives on POSIX calls. Reads go through open_regular_file, which refuses
 * anything but a regular file, and line walks go through LineFile with a trailing CR removed.
 * FileStreamWriter follows symbolic links, writes into an O_EXCL temporary beside the file at the
 * chain's end, and hands full one-mebibyte buffers to a Worker thread that calls send. On commit
 * it waits for that thread, sends the rest itself, restores owner and mode, fsyncs unless skipped,
 * and renames over the target; replace_file_atomically is one write plus commit.
 */
#include "support/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "support/file_stream_writer.hpp"
#include "support/line_file.hpp"
#include "support/worker.hpp"

namespace ks {
namespace {

// Closes the descriptor when the scope ends, so each throw after the open in append_line and
// read_file still releases it.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void write_all(int fd, std::string_view data, const fs::path& path) {
  // write may take only part of the data, so this loops on the remainder; EINTR retries, any other
  // error throws naming path.
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(describe_errno(errno, path));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string_view strip_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string not_regular(const fs::path& path) {
  return "Not a regular file: '" + path.string() + "'";
}

// The file a chain of symbolic links ends at (the path itself when it is none).
fs::path resolve_links(const fs::path& path) {
  fs::path at = path;
  // At most 40 links are followed before ELOOP; a relative link target is read against the folder
  // of the link, so a/b pointing to c gives a/c.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    // A path lstat cannot reach, such as a missing file or a dangling link's end, is returned as
    // it stands, so a new file is created there.
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::error_code ec;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) throw FileError(describe_errno(ec.value(), path));
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  throw FileError(describe_errno(ELOOP, path));
}

std::string random_suffix() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 engine{std::random_device{}()};
  std::string out(6, 'x');
  // sizeof letters - 1 leaves out the terminating NUL, so each character is one of the 62 letters
  // and digits.
  for (char& c : out) c = letters[engine() % (sizeof letters - 1)];
  return out;
}

// ".NAME" + kTemporaryMark + six letters or digits; with a target, only its own.
bool is_temporary_name(const std::string& name, const std::string& target = {}) {
  const std::size_t extra = kTemporaryNameExtraBytes;
  // Requiring more than the extra bytes keeps NAME at least one byte long and keeps the offsets
  // below in range.
  if (name.size() <= extra || name.front() != '.') return false;
  // For ".a.keystave-tmp-Q9xYz1" (22 bytes) the mark starts at 22 - 6 - 14 = 2, so NAME is the
  // single byte at offset 1.
  const std::size_t mark_at = name.size() - 6 - kTemporaryMark.size();
  if (name.compare(mark_at, kTemporaryMark.size(), kTemporaryMark) != 0) return false;
  if (!target.empty() && name.compare(1, mark_at - 1, target) != 0) return false;
  for (std::size_t i = name.size() - 6; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

void remove_temporaries(const fs::path& folder, const std::string& target) {
  std::error_code ec;
  // With the error-code overload an unreadable or missing folder yields no entries instead of
  // throwing.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code type_ec;
    // is_regular_file follows links, so the is_symlink test keeps a link to a regular file from
    // being removed; failures of either test or of remove are ignored.
    if (is_temporary_name(name, target) && entry.is_regular_file(type_ec) &&
        !entry.is_symlink(type_ec))
      fs::remove(entry.path(), type_ec);
  }
}

}  // namespace

int open_regular_file(const fs::path& path, int flags) {
  // O_NONBLOCK keeps the open from waiting for a FIFO's writer; the fstat check then refuses the
  // FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
  if (fd < 0) {
    // Only a missing file returns -1, with errno still ENOENT for the caller.
    if (errno == ENOENT) return -1;
    throw FileError(describe_errno(errno, path));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // errno is saved first because close may overwrite it.
    const int err = errno;
    ::close(fd);
    throw FileError(describe_errno(err, path));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    // A folder gets the EISDIR text; every other kind of file gets the "Not a regular file" text.
    throw FileError(S_ISDIR(st.st_mode) ? describe_errno(EISDIR, path) : not_regular(path));
  }
  return fd;
}

// An empty target lets a temporary of any NAME match.
void remove_stale_temporary_files(const fs::path& folder) { remove_temporaries(folder, {}); }

void remove_stale_temporary_files_of(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  remove_temporaries(folder, target.filename().string());
}

std::string describe_errno(int err, const fs::path& path) {
  return "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path.string() + "'";
}

void append_line(const fs::path& path, std::string_view line) {
  Fd f;
  // O_APPEND puts every write at the end of the file; a new file is created with 0644 under the
  // umask.
  f.fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (f.fd < 0) throw FileError(describe_errno(errno, path));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw FileError(describe_errno(errno, path));
  if (!S_ISREG(st.st_mode)) throw FileError(not_regular(path));
  std::string data;
  // size is both where the last byte is read from and the length the file is cut back to if the
  // write fails.
  const off_t size = ::lseek(f.fd, 0, SEEK_END);
  if (size > 0) {
    char last = '\n';
    // When pread does not return the byte, last stays '\n' and no extra line break is written.
    if (::pread(f.fd, &last, 1, size - 1) == 1 && last != '\n') data += '\n';
  }
  data.append(line);
  data += '\n';
  try {
    write_all(f.fd, data, path);
  } catch (const FileError& e) {
    // Half a record left in place would stay for good: the next append starts after it.
    if (::ftruncate(f.fd, size) == 0) throw;
    throw FileError(std::string(e.what()) +
                    "; cutting off the part written failed too: " + describe_errno(errno, path));
  }
}

namespace {
constexpr std::size_t kWriteBufferBytes = 1 << 20;
constexpr std::uintmax_t kWritebackBytes = 8 << 20;
}  // namespace

FileStreamWriter::FileStreamWriter(fs::path target, FileSync sync)
    : path_(std::move(target)), target_(resolve_links(path_)), sync_(sync) {
  struct stat old {};
  // A missing target means a new file; the old_* fields are then read from the zero-filled struct
  // and commit does not use them.
  replacing_ = ::stat(target_.c_str(), &old) == 0;
  if (replacing_ && !S_ISREG(old.st_mode)) throw FileError(not_regular(path_));
  old_uid_ = old.st_uid;
  old_gid_ = old.st_gid;
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
  old_mode_ = old.st_mode & 07777;
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const std::string prefix = "." + target_.filename().string() + std::string(kTemporaryMark);
  // A name collision (EEXIST) draws a new suffix, for a bit over a hundred tries; any other open
  // error throws at once.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temp_ = (folder / (prefix + random_suffix())).string();
    // A new file gets the usual mode under the umask; a replaced one keeps its own.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing_ ? 0600 : 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt > 100))
      throw FileError(describe_errno(errno, path_));
  }
}

FileStreamWriter::~FileStreamWriter() {
  // The worker holds a reference to this writer and writes to fd_, so it is stopped before fd_ is
  // closed or the temporary unlinked.
  stop_background();
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

struct FileStreamWriter::Background {
  explicit Background(FileStreamWriter& writer)
      : worker([&writer](std::string& piece, const std::stop_token&) { writer.send(piece); }) {}
  std::optional<std::string> error;  // the first failure, reported on every later call
  Worker<std::string> worker;
};

void FileStreamWriter::write(std::string_view data) {
  // With 900 KiB buffered and a 200 KiB piece, the buffer goes to the worker first and the piece
  // starts the new buffer.
  if (buffer_.size() + data.size() > kWriteBufferBytes) flush();
  if (data.size() >= kWriteBufferBytes) {
    // A piece of one mebibyte or more skips the buffer; waiting first keeps it after everything
    // the worker is still writing, so the bytes land in order and sent_ has one writer at a time.
    wait_for_background();
    send(data);  // large pieces go straight out
  } else {
    buffer_.append(data);
  }
}

std::string& FileStreamWriter::pending() {
  // Room for a full buffer and a piece beyond it, taken once, so text built in place
  // does not grow the buffer by doubling and copying.
  if (buffer_.capacity() < kWriteBufferBytes)
    buffer_.reserve(kWriteBufferBytes + kWriteBufferBytes / 4);
  return buffer_;
}

void FileStreamWriter::settle() {
  // Text below one mebibyte stays buffered until a later write, settle or commit.
  if (buffer_.size() >= kWriteBufferBytes) flush();
}

// The full buffer goes to the writing thread, once it has written the last one, and a
// fresh buffer of the same size is filled meanwhile.
void FileStreamWriter::flush() {
  // An empty buffer returns at once, so a file that never fills one buffer starts no thread.
  if (buffer_.empty()) return;
  if (!background_) background_ = std::make_unique<Background>(*this);
  // At most one piece is in flight; a failure of the previous piece surfaces here as FileError
  // before another is handed over.
  wait_for_background();
  // The filled string moves to the worker and the fresh one reserves the same capacity, so the
  // next buffer does not grow by reallocation.
  const std::size_t room = buffer_.capacity();
  background_->worker.hand_over(std::exchange(buffer_, std::string()));
  buffer_.reserve(room);
}

void FileStreamWriter::wait_for_background() {
  if (!background_) return;
  Background& b = *background_;
  b.worker.wait_until_idle();
  // The first failure is kept, so every later call throws it again and the temporary can never be
  // committed after a lost piece.
  if (!b.error) b.error = b.worker.take_failure();
  if (b.error) throw FileError(*b.error);
}

void FileStreamWriter::stop_background() noexcept {
  background_.reset();  // a piece in progress is finished first
}

void FileStreamWriter::send(std::string_view data) {
  write_all(fd_, data, path_);
  sent_ += data.size();
  // A large file to be forced to the disk has its written part sent on its way as it
  // grows, so the final fsync waits for the last few megabytes only instead of all.
  if (sync_ == FileSync::full && sent_ - started_ >= kWritebackBytes) {
    ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(sent_ - started_),
                      SYNC_FILE_RANGE_WRITE);
    started_ = sent_;
  }
}

void FileStreamWriter::commit() {
  wait_for_background();
  // Waiting first puts the last buffered bytes after everything the worker wrote; they are sent on
  // this thread.
  send(buffer_);
  buffer_.clear();
  // The thread is stopped before fchmod, fsync and close, so nothing else touches fd_ from here
  // on.
  stop_background();
  if (replacing_) {
    // Keeping the owner works only for root; anyone else keeps their own.
    if ((old_uid_ != ::geteuid() || old_gid_ != ::getegid()) &&
        ::fchown(fd_, old_uid_, old_gid_) != 0) {
    }
    // This replaces the 0600 the temporary was created with by the old file's mode.
    if (::fchmod(fd_, old_mode_) != 0) throw FileError(describe_errno(errno, path_));
  }
  if (sync_ == FileSync::full && ::fsync(fd_) != 0) throw FileError(describe_errno(errno, path_));
  const int fd = fd_;
  // fd_ is cleared before close so the destructor never closes it again, even when close fails.
  fd_ = -1;
  if (::close(fd) != 0) throw FileError(describe_errno(errno, path_));
  // On a failed rename committed_ stays false and the destructor unlinks the temporary, leaving
  // the target untouched.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) throw FileError(describe_errno(errno, path_));
  committed_ = true;
}

void replace_file_atomically(const fs::path& path, std::string_view content, FileSync sync) {
  // When write or commit throws, out's destructor removes the temporary and the target stays as it
  // was.
  FileStreamWriter out(path, sync);
  out.write(content);
  out.commit();
}

std::optional<std::string> read_file(const fs::path& path) {
  Fd f;
  f.fd = open_regular_file(path);
  // -1 means only a missing file; every other open failure has already thrown in
  // open_regular_file.
  if (f.fd < 0) return std::nullopt;
  std::string out;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(describe_errno(errno, path));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

namespace {

// Ends a forward walk early; LineFile's forward reading visits every line.
struct WalkEnded {};

}  // namespace

void for_each_line(const fs::path& path, const std::function<bool(std::string_view)>& visit) {
  const auto file = LineFile::open(path);
  if (!file) return;
  try {
    // visit can stop the walk only by throwing WalkEnded out of the callback, which the empty
    // handler below swallows.
    file->for_each_line(0, file->stamp().size, [&](std::string_view line) {
      if (!visit(strip_cr(line))) throw WalkEnded{};
    });
  } catch (const WalkEnded&) {
  }
}

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  for_each_line(path, [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

void for_each_line_reverse(const fs::path& path,
                           const std::function<bool(std::string_view)>& visit) {
  const auto file = LineFile::open(path);
  if (!file) return;
  // The backward walk's callback returns a bool, so stopping early needs no exception.
  file->for_each_line_backward(file->stamp().size,
                               [&](std::string_view line) { return visit(strip_cr(line)); });
}

bool file_exists(const fs::path& path) {
  std::error_code ec;
  // Any error, such as a folder that cannot be searched, is reported as not existing.
  return fs::exists(path, ec);
}

std::uintmax_t file_size_or_zero(const fs::path& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  // A missing file, a folder or any other error gives 0.
  return ec ? 0 : n;
}

}  // namespace ks
