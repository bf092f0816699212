#include "support/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>

namespace ks {
namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void write_all(int fd, std::string_view data, const fs::path& path) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(describe_errno(errno, path));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string strip_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

std::string not_regular(const fs::path& path) {
  return "Not a regular file: '" + path.string() + "'";
}

// The file a chain of symbolic links ends at (the path itself when it is none).
fs::path resolve_links(const fs::path& path) {
  fs::path at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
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
  for (char& c : out) c = letters[engine() % (sizeof letters - 1)];
  return out;
}

constexpr std::string_view kTempMarker = ".tmp-";

bool is_temporary_name(const std::string& name) {
  const std::size_t at = name.size() >= 13 ? name.size() - 6 - kTempMarker.size() : 0;
  if (name.size() < 13 || name.front() != '.' ||
      name.compare(at, kTempMarker.size(), kTempMarker) != 0)
    return false;
  for (std::size_t i = name.size() - 6; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

int open_regular_file(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
  if (fd < 0) {
    if (errno == ENOENT) return -1;
    throw FileError(describe_errno(errno, path));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw FileError(describe_errno(err, path));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(S_ISDIR(st.st_mode) ? describe_errno(EISDIR, path) : not_regular(path));
  }
  return fd;
}

void remove_stale_temporary_files(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code type_ec;
    if (is_temporary_name(name) && entry.is_regular_file(type_ec) && !entry.is_symlink(type_ec))
      fs::remove(entry.path(), type_ec);
  }
}

std::string describe_errno(int err, const fs::path& path) {
  return "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path.string() + "'";
}

void append_line(const fs::path& path, std::string_view line) {
  Fd f;
  f.fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (f.fd < 0) throw FileError(describe_errno(errno, path));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw FileError(describe_errno(errno, path));
  if (!S_ISREG(st.st_mode)) throw FileError(not_regular(path));
  std::string data;
  const off_t size = ::lseek(f.fd, 0, SEEK_END);
  if (size > 0) {
    char last = '\n';
    if (::pread(f.fd, &last, 1, size - 1) == 1 && last != '\n') data += '\n';
  }
  data.append(line);
  data += '\n';
  write_all(f.fd, data, path);
}

void replace_file_atomically(const fs::path& path, std::string_view content, FileSync sync) {
  const fs::path target = resolve_links(path);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) throw FileError(not_regular(path));
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = "." + target.filename().string() + std::string(kTempMarker);
  std::string temp;
  Fd f;
  for (int attempt = 0; f.fd < 0; ++attempt) {
    temp = (folder / (prefix + random_suffix())).string();
    // A new file gets the usual mode under the umask; a replaced one keeps its own.
    f.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (f.fd < 0 && (errno != EEXIST || attempt > 100))
      throw FileError(describe_errno(errno, path));
  }
  try {
    write_all(f.fd, content, path);
    if (replacing) {
      // Keeping the owner works only for root; anyone else keeps their own.
      if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
          ::fchown(f.fd, old.st_uid, old.st_gid) != 0) {
      }
      if (::fchmod(f.fd, old.st_mode & 07777) != 0) throw FileError(describe_errno(errno, path));
    }
    if (sync == FileSync::full && ::fsync(f.fd) != 0) throw FileError(describe_errno(errno, path));
    if (::close(f.fd) != 0) {
      f.fd = -1;
      throw FileError(describe_errno(errno, path));
    }
    f.fd = -1;
    if (::rename(temp.c_str(), target.c_str()) != 0) throw FileError(describe_errno(errno, path));
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

std::optional<std::string> read_file(const fs::path& path) {
  Fd f;
  f.fd = open_regular_file(path);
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

void for_each_line(const fs::path& path, const std::function<bool(std::string_view)>& visit) {
  Fd f;
  f.fd = open_regular_file(path);
  if (f.fd < 0) return;
  std::string pending;
  bool overlong = false;  // the current line passed kMaxLineBytes; its bytes are dropped
  std::vector<char> buf(1 << 20);
  for (;;) {
    const ssize_t n = ::read(f.fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(describe_errno(errno, path));
    }
    if (n == 0) break;
    std::string_view chunk(buf.data(), static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = chunk.find('\n')) != std::string_view::npos) {
      std::string line;
      if (overlong || pending.size() + nl > kMaxLineBytes) {
        line = kOverlongLine;
        overlong = false;
        pending.clear();
      } else if (pending.empty()) {
        line = strip_cr(chunk.substr(0, nl));
      } else {
        pending.append(chunk.substr(0, nl));
        line = strip_cr(pending);
        pending.clear();
      }
      if (!visit(line)) return;
      chunk.remove_prefix(nl + 1);
    }
    if (overlong || pending.size() + chunk.size() > kMaxLineBytes) {
      overlong = true;
      pending.clear();
    } else {
      pending.append(chunk);
    }
  }
  if (overlong) {
    visit(kOverlongLine);
  } else if (!pending.empty()) {
    visit(strip_cr(pending));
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
  Fd f;
  f.fd = open_regular_file(path);
  if (f.fd < 0) return;
  off_t pos = ::lseek(f.fd, 0, SEEK_END);
  if (pos < 0) throw FileError(describe_errno(errno, path));
  constexpr std::size_t block = 1 << 20;
  // The partial line after the last break seen so far, as block pieces from its end
  // back; joined only once the line is whole, so a long line is not copied per block.
  std::vector<std::string> tail;
  std::size_t tail_size = 0;
  bool overlong = false;  // the partial line passed kMaxLineBytes; its bytes are dropped
  auto take_line = [&](std::string_view head) {
    std::string line;
    if (overlong || head.size() + tail_size > kMaxLineBytes) {
      line = kOverlongLine;
    } else {
      line.reserve(head.size() + tail_size);
      line.append(head);
      for (auto piece = tail.rbegin(); piece != tail.rend(); ++piece) line += *piece;
      line = strip_cr(line);
    }
    overlong = false;
    tail.clear();
    tail_size = 0;
    return line;
  };
  bool first_block = true;
  std::vector<char> buf(block);
  while (pos > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(pos, block));
    pos -= static_cast<off_t>(want);
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(f.fd, buf.data() + got, want - got, pos + static_cast<off_t>(got));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw FileError(describe_errno(errno, path));
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    std::string_view view(buf.data(), got);
    // A final line break ends the last line rather than starting an empty one.
    if (first_block && !view.empty() && view.back() == '\n') view.remove_suffix(1);
    first_block = false;
    std::size_t nl;
    while ((nl = view.rfind('\n')) != std::string_view::npos) {
      if (!visit(take_line(view.substr(nl + 1)))) return;
      view = view.substr(0, nl);
    }
    if (overlong || view.size() + tail_size > kMaxLineBytes) {
      overlong = true;
      tail.clear();
      tail_size = 0;
    } else {
      tail.emplace_back(view);
      tail_size += view.size();
    }
  }
  if (!first_block) visit(take_line({}));
}

bool file_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::uintmax_t file_size_or_zero(const fs::path& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

bool remove_file(const fs::path& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}

std::vector<std::string> list_folder(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ks
