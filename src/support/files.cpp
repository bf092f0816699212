#include "support/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "support/line_file.hpp"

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

std::string_view strip_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::string describe_errno(int err, const fs::path& path) {
  return "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path.string() + "'";
}

void append_line(const fs::path& path, std::string_view line) {
  Fd f;
  f.fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (f.fd < 0) throw FileError(describe_errno(errno, path));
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
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string tmpl = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  Fd f;
  f.fd = ::mkstemp(tmpl.data());
  if (f.fd < 0) throw FileError(describe_errno(errno, path));
  try {
    write_all(f.fd, content, path);
    if (sync == FileSync::full && ::fsync(f.fd) != 0) throw FileError(describe_errno(errno, path));
    ::fchmod(f.fd, 0644);
    ::close(f.fd);
    f.fd = -1;
    if (::rename(tmpl.c_str(), path.c_str()) != 0) throw FileError(describe_errno(errno, path));
  } catch (...) {
    ::unlink(tmpl.c_str());
    throw;
  }
}

std::optional<std::string> read_file(const fs::path& path) {
  Fd f;
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FileError(describe_errno(errno, path));
  }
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
  file->for_each_line_backward(file->stamp().size,
                               [&](std::string_view line) { return visit(strip_cr(line)); });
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
