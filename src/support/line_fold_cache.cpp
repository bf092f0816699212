#include "support/line_fold_cache.hpp"

#include <algorithm>

namespace ks {

void fold_together(const LineFile& file, std::span<SharedFold* const> folds,
                   const std::function<void(std::size_t own_index)>& before_own,
                   const std::function<void()>& before_pass) {
  const std::uint64_t end = file.committed_end();
  std::vector<SharedFold*> passing, if_covered;
  std::size_t own = 0;
  for (SharedFold* fold : folds) {
    if (fold->shares_pass()) {
      (fold->joins_covering_pass_only() ? if_covered : passing).push_back(fold);
      continue;
    }
    if (before_own) before_own(own++);
    fold->read_alone(file);
  }
  if (before_pass) before_pass();
  std::erase_if(passing, [&](SharedFold* fold) { return !fold->begin(file, end); });
  std::uint64_t from = end;
  for (SharedFold* fold : passing) from = std::min(from, fold->from());
  // A fold that reads the newest lines from the end joins only a pass that reads all its
  // lines anyway: reading the whole file for it alone would cost more than its own way.
  const bool passing_any = !passing.empty();
  for (SharedFold* fold : if_covered) {
    if (!fold->begin(file, end)) continue;
    if (passing_any && fold->from() >= from)
      passing.push_back(fold);
    else
      fold->read_alone(file);
  }
  if (passing.empty()) return;

  std::vector<std::string_view> keys;
  for (SharedFold* fold : passing)
    for (std::string_view key : fold->fields())
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  JsonLineFields line(keys);
  if (from < end) {
    file.for_each_line_at(from, end, [&](std::uint64_t at, std::string_view text) {
      line.scan(text, at);
      for (SharedFold* fold : passing)
        if (fold->from() <= at) fold->add(line);
    });
  }
  bool finished = false;
  if (end < file.stamp().size) {
    file.for_each_line_at(end, file.stamp().size, [&](std::uint64_t at, std::string_view text) {
      line.scan(text, at);
      for (SharedFold* fold : passing) fold->finish(file, end, &line);
      finished = true;
    });
  }
  if (!finished)
    for (SharedFold* fold : passing) fold->finish(file, end, nullptr);
}

}  // namespace ks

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
