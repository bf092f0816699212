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
#include <string>
#include <string_view>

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

// Every cache registers itself so that forget_kept_line_folds reaches them all.
void enlist(const void* cache, std::function<void()> forget);
void delist(const void* cache);

}  // namespace line_fold_detail

// Drops what every LineFoldCache keeps, so the next reads start from scratch.
void forget_kept_line_folds();

template <class State>
class LineFoldCache {
 public:
  explicit LineFoldCache(std::size_t capacity) : capacity_(capacity) {
    line_fold_detail::enlist(this, [this] { forget(); });
  }
  ~LineFoldCache() { line_fold_detail::delist(this); }
  LineFoldCache(const LineFoldCache&) = delete;
  LineFoldCache& operator=(const LineFoldCache&) = delete;

  // The state of the file as it is now; a missing file gives State{}. FileError when
  // the file exists but cannot be read.
  std::shared_ptr<const State> read(const std::filesystem::path& path, const LineFold<State>& fold);

  // Reads the state ahead of need, so a later read finds it kept. Gives up soon after
  // `stop` is requested; failures are left for the next real read to report.
  void prepare(const std::filesystem::path& path, const LineFold<State>& fold,
               std::stop_token stop) {
    const StoppableReads stoppable(std::move(stop));
    try {
      read(path, fold);
    } catch (const ReadsStopped&) {
    } catch (const FileError&) {
    }
  }

  void forget() {
    std::lock_guard lock(mutex_);
    kept_.clear();
  }

 private:
  struct Kept {
    line_fold_detail::Mark mark;
    std::shared_ptr<State> committed;      // the committed lines only
    std::shared_ptr<const State> current;  // with the unfinished last line, if any
  };

  void fold_lines(State& state, const LineFile& file, std::uint64_t from, std::uint64_t to,
                  const LineFold<State>& fold) {
    file.for_each_line(from, to, [&](std::string_view line) { fold.add_line(state, line); });
  }

  std::mutex mutex_;
  std::list<Kept> kept_;  // most recently used first
  std::size_t capacity_;
};

template <class State>
std::shared_ptr<const State> LineFoldCache<State>::read(const std::filesystem::path& path,
                                                        const LineFold<State>& fold) {
  auto file = LineFile::open(path);
  if (!file) return std::make_shared<const State>();
  const std::string key = line_fold_detail::file_key(path) + '\0' + fold.key;
  std::lock_guard lock(mutex_);
  auto it = kept_.begin();
  while (it != kept_.end() && it->mark.key != key) ++it;
  if (it != kept_.end() && it->mark.stamp == file->stamp()) {
    kept_.splice(kept_.begin(), kept_, it);
    return kept_.front().current;
  }
  Kept entry;
  entry.mark.key = key;
  if (it != kept_.end()) {
    entry = std::move(*it);
    kept_.erase(it);
  }
  entry.current.reset();
  const std::uint64_t end = file->committed_end();
  if (entry.committed && line_fold_detail::appended_only(entry.mark, *file)) {
    // Callers may still hold the old state; extend a copy then.
    if (entry.committed.use_count() > 1)
      entry.committed = std::make_shared<State>(*entry.committed);
    fold_lines(*entry.committed, *file, entry.mark.committed_end, end, fold);
  } else {
    entry.committed = std::make_shared<State>(fold.build(*file, end));
  }
  entry.current = entry.committed;
  if (end < file->stamp().size) {
    auto finished = std::make_shared<State>(*entry.committed);
    fold_lines(*finished, *file, end, file->stamp().size, fold);
    entry.current = std::move(finished);
  }
  std::shared_ptr<const State> result = entry.current;
  if (!file->complete()) return result;  // the file shrank while read: keep nothing
  line_fold_detail::set_mark(entry.mark, *file, end);
  kept_.push_front(std::move(entry));
  if (kept_.size() > capacity_) kept_.pop_back();
  return result;
}

}  // namespace ks
