#include "support/line_fold_cache.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace ks::line_fold_detail {
namespace {

// Bytes just before the committed end that must be unchanged for an append to be
// read incrementally; a rewrite that grew the file almost surely changes them.
constexpr std::size_t kCheckBytes = 256;

std::string check_bytes(const LineFile& file, std::uint64_t committed_end) {
  const std::uint64_t n = std::min<std::uint64_t>(kCheckBytes, committed_end);
  return file.read_at(committed_end - n, static_cast<std::size_t>(n));
}

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<const void*, std::function<void()>>> caches;
};

Registry& registry() {
  static Registry r;
  return r;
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

void enlist(const void* cache, std::function<void()> forget) {
  std::lock_guard lock(registry().mutex);
  registry().caches.emplace_back(cache, std::move(forget));
}

void delist(const void* cache) {
  std::lock_guard lock(registry().mutex);
  auto& caches = registry().caches;
  std::erase_if(caches, [&](const auto& entry) { return entry.first == cache; });
}

}  // namespace ks::line_fold_detail

namespace ks {

void forget_kept_line_folds() {
  auto& r = line_fold_detail::registry();
  std::lock_guard lock(r.mutex);
  for (auto& [cache, forget] : r.caches) forget();
}

}  // namespace ks
