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
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.hpp"
#include "support/json_line_scan.hpp"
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
  // Set by scanned_line_fold, for a fold that reads every line forward and only these
  // members of its JSON object: add_line for a line already scanned for them (and
  // maybe more), so that folds read together scan each line once for all of them.
  std::vector<std::string_view> fields = {};
  std::function<void(State& state, const JsonLineFields& line)> add_scanned = {};
  // Set for a fold whose `build` reads only the newest lines, from the end: it folds in a
  // shared pass only when the pass reads its lines anyway (as when every fold starts from
  // nothing), and reads its own way otherwise. Its add_scanned may keep only where what
  // it wants lies (line.offset()), and `settle` reads that before the state is kept.
  bool reads_from_end = false;
  std::function<void(State& state, const LineFile& file)> settle = {};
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

// A fold that reads the named members (the texts must outlive the fold) of every
// line's JSON object forward: `add` gets each line scanned for at least those members.
template <class State>
LineFold<State> scanned_line_fold(
    std::string key, std::vector<std::string_view> fields,
    std::function<void(State& state, const JsonLineFields& line)> add) {
  LineFold<State> fold =
      forward_line_fold<State>(std::move(key), [fields, add](State& state, std::string_view line) {
        JsonLineFields scanned(fields);
        scanned.scan(line);
        add(state, scanned);
      });
  fold.fields = std::move(fields);
  fold.add_scanned = std::move(add);
  return fold;
}

// One fold's part in a pass over a file that several folds share (fold_together).
class SharedFold {
 public:
  virtual ~SharedFold() = default;
  // True when it can fold its lines in the shared pass (it reads its members only).
  virtual bool shares_pass() const = 0;
  // True when it joins a pass only if the pass reads its lines anyway.
  virtual bool joins_covering_pass_only() const = 0;
  // Brings its kept state up to date with `file` its own way, outside any pass.
  virtual void read_alone(const LineFile& file) = 0;
  // Readies the fold of `file` in a pass, whose committed lines end at `end`. False when
  // nothing is left to do: its kept state is of the file as it is.
  virtual bool begin(const LineFile& file, std::uint64_t end) = 0;
  // Where the lines it folds start: a line boundary.
  virtual std::uint64_t from() const = 0;
  virtual std::span<const std::string_view> fields() const = 0;
  // The next committed line, scanned for at least fields().
  virtual void add(const JsonLineFields& line) = 0;
  // The unfinished last line, if any, scanned likewise; then keeps what it folded.
  virtual void finish(const LineFile& file, std::uint64_t end,
                      const JsonLineFields* unfinished) = 0;
};

// Brings each fold's kept state up to date with the file: those that share the pass fold
// their lines in one forward pass that scans each line once for the members all of them
// read; the others read the file their own way first, in the order given, `before_own`
// called before each (with its place among them), and `before_pass` before the pass.
// FileError, ReadsStopped as a read throws; nothing is kept of a pass that did not end.
void fold_together(const LineFile& file, std::span<SharedFold* const> folds,
                   const std::function<void(std::size_t own_index)>& before_own = {},
                   const std::function<void()>& before_pass = {});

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

  // The fold's part in a pass over the file at `path` shared with other folds.
  std::unique_ptr<SharedFold> shared(const std::filesystem::path& path, LineFold<State> fold) {
    return std::make_unique<Shared>(*this, line_fold_detail::file_key(path) + '\0' + fold.key,
                                    std::move(fold));
  }

  void forget() {
    std::lock_guard lock(mutex_);
    kept_.clear();
    ++changes_;
  }

  // How many times a state was kept anew (or forgotten): unchanged while every reading
  // found its kept state of the file as it is. Taken states are not counted.
  std::uint64_t changes() {
    std::lock_guard lock(mutex_);
    return changes_;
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

  class Shared;
  std::shared_ptr<const State> read_open(const LineFile& file, const std::string& key,
                                         const LineFold<State>& fold);
  void keep_folded(const LineFile& file, const std::string& key, std::uint64_t end,
                   std::shared_ptr<const State> committed, std::shared_ptr<const State> current) {
    if (!file.complete()) return;  // the file shrank while read: keep nothing
    Kept entry;
    entry.mark.key = key;
    line_fold_detail::set_mark(entry.mark, file, end);
    entry.committed = std::move(committed);
    entry.current = std::move(current);
    keep(std::move(entry));
  }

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
    ++changes_;
    std::erase_if(kept_, [&](const Kept& k) { return k.mark.key == entry.mark.key; });
    kept_.push_front(std::move(entry));
    if (kept_.size() > capacity_) kept_.pop_back();
  }

  std::mutex mutex_;
  std::list<Kept> kept_;  // most recently used first
  std::size_t capacity_;
  std::uint64_t changes_ = 0;
};

template <class State>
std::shared_ptr<const State> LineFoldCache<State>::read(const std::filesystem::path& path,
                                                        const LineFold<State>& fold,
                                                        std::stop_token stop) {
  auto file = LineFile::open(path, std::move(stop));
  if (!file) return std::make_shared<const State>();
  return read_open(*file, line_fold_detail::file_key(path) + '\0' + fold.key, fold);
}

template <class State>
std::shared_ptr<const State> LineFoldCache<State>::read_open(const LineFile& file,
                                                             const std::string& key,
                                                             const LineFold<State>& fold) {
  bool unchanged = false;
  const std::optional<Kept> kept = find(key, file.stamp(), unchanged);
  if (kept && unchanged) return kept->current;
  const std::uint64_t end = file.committed_end();
  std::shared_ptr<const State> committed;
  if (kept && line_fold_detail::appended_only(kept->mark, file)) {
    auto extended = std::make_shared<State>(*kept->committed);
    fold_lines(*extended, file, kept->mark.committed_end, end, fold);
    committed = std::move(extended);
  } else {
    committed = std::make_shared<const State>(fold.build(file, end));
  }
  std::shared_ptr<const State> current = committed;
  if (end < file.stamp().size) {
    auto finished = std::make_shared<State>(*committed);
    fold_lines(*finished, file, end, file.stamp().size, fold);
    current = std::move(finished);
  }
  keep_folded(file, key, end, committed, current);
  return current;
}

// A kept state extended, or a new one built, by the lines of a shared pass.
template <class State>
class LineFoldCache<State>::Shared final : public SharedFold {
 public:
  Shared(LineFoldCache& cache, std::string key, LineFold<State> fold)
      : cache_(cache), key_(std::move(key)), fold_(std::move(fold)) {}

  bool shares_pass() const override { return static_cast<bool>(fold_.add_scanned); }
  bool joins_covering_pass_only() const override { return fold_.reads_from_end; }
  void read_alone(const LineFile& file) override { cache_.read_open(file, key_, fold_); }

  bool begin(const LineFile& file, std::uint64_t) override {
    bool unchanged = false;
    const std::optional<Kept> kept = cache_.find(key_, file.stamp(), unchanged);
    if (kept && unchanged) return false;
    if (kept && line_fold_detail::appended_only(kept->mark, file)) {
      state_ = std::make_shared<State>(*kept->committed);
      from_ = kept->mark.committed_end;
    } else {
      state_ = std::make_shared<State>();
      from_ = 0;
    }
    return true;
  }
  std::uint64_t from() const override { return from_; }
  std::span<const std::string_view> fields() const override { return fold_.fields; }
  void add(const JsonLineFields& line) override { fold_.add_scanned(*state_, line); }
  void finish(const LineFile& file, std::uint64_t end, const JsonLineFields* unfinished) override {
    if (fold_.settle) fold_.settle(*state_, file);
    std::shared_ptr<const State> current = state_;
    if (unfinished) {
      auto finished = std::make_shared<State>(*state_);
      fold_.add_scanned(*finished, *unfinished);
      if (fold_.settle) fold_.settle(*finished, file);
      current = std::move(finished);
    }
    cache_.keep_folded(file, key_, end, state_, std::move(current));
  }

 private:
  LineFoldCache& cache_;
  std::string key_;
  LineFold<State> fold_;
  std::shared_ptr<State> state_;
  std::uint64_t from_ = 0;
};

}  // namespace ks
