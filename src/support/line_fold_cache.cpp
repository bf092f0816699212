#include "support/line_fold_cache.hpp"

#include <algorithm>

namespace ks::line_fold_detail {
namespace {

// Bytes just before the committed end that must be unchanged for an append to be
// read incrementally; a rewrite that grew the file almost surely changes them.
constexpr std::size_t kCheckBytes = 256;

std::string check_bytes(const LineFile& file, std::uint64_t committed_end) {
  const std::uint64_t n = std::min<std::uint64_t>(kCheckBytes, committed_end);
  return file.read_at(committed_end - n, static_cast<std::size_t>(n));
}

}  // namespace

std::string file_key(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

bool appended_only(const Mark& mark, const LineFile& file) {
  const FileStamp& now = file.stamp();
  return now.device == mark.stamp.device && now.inode == mark.stamp.inode &&
         now.size > mark.stamp.size && check_bytes(file, mark.committed_end) == mark.check;
}

void set_mark(Mark& mark, const LineFile& file, std::uint64_t committed_end) {
  mark.stamp = file.stamp();
  mark.committed_end = committed_end;
  mark.check = check_bytes(file, committed_end);
}

}  // namespace ks::line_fold_detail
