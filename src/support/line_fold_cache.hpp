#pragma once
// What a reader gathers from a file's lines, kept between calls and keyed on the
// file's identity: re-used while the file is unchanged, extended with only the
// appended lines when it grew by appends, gathered afresh when it was replaced,
// rewritten or truncated. An unfinished last line is folded into a copy, since the
// next append may still complete it. A reader keeps only what it needs (say, the
// newest few records), so memory does not grow with the file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.hpp"
#include "support/line_file.hpp"

namespace ks {

template <class State>
struct LineFold {
  std::string key;  // tells apart folds of one file, such as per profile; any bytes
  // The state of the committed lines, the bytes [0, committed_end); may read backward
  // and stop early.
  std::function<State(const LineFile& file, std::uint64_t committed_end)> build;
  // Adds one line that follows those already folded.
  std::function<void(State& state, std::string_view line)> add_line;
};

// A fold that reads the whole file forward, each line added by `add_line`.
template <class State>
LineFold<State> forward_line_fold(
    std::string key, std::function<void(State& state, std::string_view line)> add_line) {
  return {std::move(key),
          [add_line](const LineFile& file, std::uint64_t committed_end) {
            State state;
            file.for_each_line(0, committed_end,
                               [&](std::string_view line) { add_line(state, line); });
            return state;
          },
          add_line};
}

namespace line_fold_detail {

// The part of a kept fold that does not depend on its state's type.
struct Mark {
  std::string key;
  FileStamp stamp;
  std::uint64_t committed_end = 0;
  std::string check;  // bytes just before committed_end, unchanged by an append
};

std::string file_key(const std::filesystem::path& path);
bool appended_only(const Mark& mark, const LineFile& file);
void set_mark(Mark& mark, const LineFile& file, std::uint64_t committed_end);

}  // namespace line_fold_detail

// Safe to share between threads. The lock guards only the list of kept states: the
// file is read without it, so a reader never waits for another's reading. States
// handed out are never changed afterwards; an append is folded into a copy, which is
// why a State should be cheap to copy (what it keeps is small or shared).
template <class State>
class LineFoldCache {
 public:
  explicit LineFoldCache(std::size_t capacity) : capacity_(capacity) {}
  LineFoldCache(const LineFoldCache&) = delete;
  LineFoldCache& operator=(const LineFoldCache&) = delete;

  // The state of the file as it is now; a missing file gives State{}. FileError when
  // the file exists but cannot be read; ReadsStopped once `stop` is requested (what
  // was kept before stays kept).
  std::shared_ptr<const State> read(const std::filesystem::path& path, const LineFold<State>& fold,
                                    std::stop_token stop = {});

  void forget() {
    std::lock_guard lock(mutex_);
    kept_.clear();
  }

  // A kept state of the committed lines with what it was folded from, for keeping
  // it between runs.
  struct Exported {
    line_fold_detail::Mark mark;
    std::shared_ptr<const State> committed;
  };
  std::vector<Exported> exported() {
    std::lock_guard lock(mutex_);
    std::vector<Exported> out;
    for (const Kept& k : kept_) out.push_back({k.mark, k.committed});
    return out;
  }

  // Takes a state kept from an earlier run as if this cache had folded it. Its size
  // is set to the committed end, so a file of that stamp and no more is read as
  // unchanged while anything after it, an unfinished last line included, is read
  // again; the next read trusts it only if the file is still the same one with the
  // same bytes before that end, and otherwise folds afresh. Kept states of the same
  // key are not replaced.
  void adopt(line_fold_detail::Mark mark, std::shared_ptr<const State> committed) {
    mark.stamp.size = mark.committed_end;
    std::lock_guard lock(mutex_);
    if (kept_.size() >= capacity_) return;
    for (const Kept& k : kept_)
      if (k.mark.key == mark.key) return;
    Kept entry{std::move(mark), committed, committed};
    kept_.push_back(std::move(entry));
  }

 private:
  struct Kept {
    line_fold_detail::Mark mark;
    std::shared_ptr<const State> committed;  // the committed lines only
    std::shared_ptr<const State> current;    // with the unfinished last line, if any
  };

  static void fold_lines(State& state, const LineFile& file, std::uint64_t from, std::uint64_t to,
                         const LineFold<State>& fold) {
    file.for_each_line(from, to, [&](std::string_view line) { fold.add_line(state, line); });
  }

  // A copy of the kept entry of `key` (empty when none); the current state as well
  // when the kept one is of exactly this stamp.
  std::optional<Kept> find(const std::string& key, const FileStamp& stamp, bool& unchanged) {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->mark.key != key) continue;
      kept_.splice(kept_.begin(), kept_, it);
      unchanged = kept_.front().mark.stamp == stamp;
      return kept_.front();
    }
    return std::nullopt;
  }

  void keep(Kept entry) {
    std::lock_guard lock(mutex_);
    std::erase_if(kept_, [&](const Kept& k) { return k.mark.key == entry.mark.key; });
    kept_.push_front(std::move(entry));
    if (kept_.size() > capacity_) kept_.pop_back();
  }

  std::mutex mutex_;
  std::list<Kept> kept_;  // most recently used first
  std::size_t capacity_;
};

template <class State>
std::shared_ptr<const State> LineFoldCache<State>::read(const std::filesystem::path& path,
                                                        const LineFold<State>& fold,
                                                        std::stop_token stop) {
  auto file = LineFile::open(path, std::move(stop));
  if (!file) return std::make_shared<const State>();
  const std::string key = line_fold_detail::file_key(path) + '\0' + fold.key;
  bool unchanged = false;
  const std::optional<Kept> kept = find(key, file->stamp(), unchanged);
  if (kept && unchanged) return kept->current;
  const std::uint64_t end = file->committed_end();
  std::shared_ptr<const State> committed;
  if (kept && line_fold_detail::appended_only(kept->mark, *file)) {
    auto extended = std::make_shared<State>(*kept->committed);
    fold_lines(*extended, *file, kept->mark.committed_end, end, fold);
    committed = std::move(extended);
  } else {
    committed = std::make_shared<const State>(fold.build(*file, end));
  }
  std::shared_ptr<const State> current = committed;
  if (end < file->stamp().size) {
    auto finished = std::make_shared<State>(*committed);
    fold_lines(*finished, *file, end, file->stamp().size, fold);
    current = std::move(finished);
  }
  if (!file->complete()) return current;  // the file shrank while read: keep nothing
  Kept entry;
  entry.mark.key = key;
  line_fold_detail::set_mark(entry.mark, *file, end);
  entry.committed = std::move(committed);
  entry.current = current;
  keep(std::move(entry));
  return current;
}

}  // namespace ks
