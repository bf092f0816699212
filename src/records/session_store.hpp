#pragma once
// The one owner of the session file: it appends the records and keeps, for each
// reader of the file, what that reader folds of it. A reader (today's facts, the
// progress table, the pattern history…) defines its fold and a `SessionReader`
// beside it; the store keeps the folded states between calls and extends them by the
// appended bytes only, so adding a reader never touches the store. A file replaced,
// truncated or rewritten is read again. A background thread reads ahead whatever its
// caller asks, so the first reading on the typist's side finds it kept.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/session_index.hpp"
#include "support/json.hpp"
#include "support/json_lines.hpp"
#include "support/line_fold_cache.hpp"
#include "support/worker.hpp"

namespace ks {

// Names a reader's kept states to the store: one static object per reader, beside
// its fold. The store tells readers apart by this object's address. A reader whose
// fold is worth keeping between runs gives an encoding of its state; decode returns
// nullopt for bytes it does not fully understand, and the reader then folds afresh.
template <class State>
struct SessionReader {
  std::string_view name;  // unique among readers; names its states in the index
  std::size_t kept = 1;   // states kept at once, such as one per profile used in a run
  std::string (*encode)(const State& state) = nullptr;
  std::optional<State> (*decode)(std::string_view bytes) = nullptr;
};

// Asks the store to keep its readers' states in the index beside the session file;
// `console` gets the one line about an index that had to be set aside, written on the
// store's thread, which opens and loads the index.
struct WithSessionIndex {
  std::ostream& console;
};

// Asks the store to start from the states kept in the index beside the file, when it
// is usable and they still fit the file, and never to write or set aside the index:
// for tools that read a folder the program owns.
struct ReadingSessionIndex {};

class SessionStore;

// One reader's reading that the store can do together with others (read_together):
// the reader and the fold it reads the file with.
class SessionReading {
 public:
  template <class State>
  SessionReading(const SessionReader<State>& reader, LineFold<State> fold);

 private:
  friend class SessionStore;
  std::function<std::unique_ptr<SharedFold>(SessionStore& store)> part_;
};

// Receives a record of the profile and its 1-based line number (0 when reading newest
// first); returns false to stop.
using SessionVisitor = std::function<bool(Json& record, std::size_t line_number)>;

class SessionStore {
 public:
  explicit SessionStore(std::filesystem::path sessions_file);
  // Starts from the states kept in the index beside the file, when they still fit it,
  // and keeps them there after a background read and every few appends. Returns at
  // once: the index is opened and loaded on the store's thread, before any read-ahead,
  // and a reading asked for before that has ended waits for the load, not for a read.
  SessionStore(std::filesystem::path sessions_file, WithSessionIndex index);
  SessionStore(std::filesystem::path sessions_file, ReadingSessionIndex);
  // Stops the background read and waits for it (within one block of reading).
  ~SessionStore();
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Appends the record as one compact line, creating the file when absent. FileError.
  void append(const Json& record);

  // Writes the states kept now to the index, on the calling thread; the store calls
  // it itself on its background thread. False when there is no index or it failed.
  bool save_index();

  // The reader's state of the file as it is now: kept, extended by what was appended,
  // or folded afresh. A missing file gives State{}; FileError when it exists but
  // cannot be read; ReadsStopped once `stop` is requested (what was kept stays exact).
  template <class State>
  std::shared_ptr<const State> read(const SessionReader<State>& reader, const LineFold<State>& fold,
                                    std::stop_token stop = {}) {
    return kept_for(reader).read(file_, fold, std::move(stop));
  }

  // Brings each reading's kept state up to date with the file, as `read` would one
  // after the other, but in one pass over the file for the readings that read each line
  // forward: every line is read and scanned once for all of them. The others (those
  // that read from the end) read first. Each reading is an equal share of the
  // read-ahead's progress. A missing file keeps nothing; FileError when it cannot be
  // read; ReadsStopped once `stop` is requested (what was kept stays exact).
  void read_together(std::span<const SessionReading> readings, std::stop_token stop = {});

  // Walks the whole records of one profile (records without "user" are Guest's),
  // skipping what the common reading rule skips; nothing is kept.
  void for_each_record_of(const std::string& user, LineOrder order,
                          const SessionVisitor& visit) const;

  // Runs `work` on the store's worker thread, first stopping one still running.
  // Whatever it throws is caught and kept for take_background_failure; a stop leaves
  // what was kept exact.
  using BackgroundRead = std::function<void(SessionStore& store, std::stop_token stop)>;
  void start_background_read(BackgroundRead work);
  // Runs `work` on the store's worker after what runs there now, never stopping it and
  // never waiting: a reading of the whole file asked for on the window's thread, whose
  // result `work` hands back itself. A read-ahead asked for later stops it (its stop
  // token), and it runs again after that one; `work` throws ReadsStopped then and hands
  // nothing back. Other failures are kept for take_background_failure.
  void queue_background_read(BackgroundRead work);
  void wait_for_background_read();
  // How far the read-ahead started by start_background_read has come, from 0 to 1,
  // while it runs; nullopt once its readings have ended (its save of the index may still
  // run) or none was asked for. The runs that only fold appended lines to save the index
  // are not counted. Any thread.
  std::optional<double> read_ahead_progress() const;
  // Called by a read-ahead before each of its readings: the next is `step` (from 0) of
  // `steps`; each reading counts as an equal share, its bytes read against the file's. A
  // pass that does `span` readings at once counts for as many shares.
  void begin_read_ahead_step(int step, int steps, int span = 1);
  // The failure of the last background read, once; nullopt when it had none.
  std::optional<std::string> take_background_failure();

 private:
  friend class SessionReading;

  // A state to write to the index, encoded when the save runs rather than under the
  // readers' lock.
  struct ToSave {
    std::string reader;
    line_fold_detail::Mark mark;  // key without the file's part
    std::function<std::string()> encode;
  };

  struct Kept {
    virtual ~Kept() = default;
    // Adds the states to save; returns how many times a state was kept anew before them.
    virtual std::uint64_t to_save(const std::string& key_prefix, std::vector<ToSave>& out) = 0;
  };
  template <class State>
  struct KeptStates final : Kept {
    KeptStates(const SessionReader<State>& r) : reader(r), cache(r.kept) {}
    std::uint64_t to_save(const std::string& key_prefix, std::vector<ToSave>& out) override {
      // Counted first: a state kept meanwhile is counted at the next save, never lost.
      const std::uint64_t changes = cache.changes();
      if (!reader.encode) return changes;
      for (auto& kept : cache.exported()) {
        if (!kept.mark.key.starts_with(key_prefix)) continue;
        kept.mark.key.erase(0, key_prefix.size());
        out.push_back({std::string(reader.name), std::move(kept.mark),
                       [encode = reader.encode, state = std::move(kept.committed)] {
                         return encode(*state);
                       }});
      }
      return changes;
    }
    const SessionReader<State>& reader;
    LineFoldCache<State> cache;
  };

  template <class State>
  LineFoldCache<State>& kept_for(const SessionReader<State>& reader) {
    wait_for_index_load();
    std::lock_guard lock(readers_mutex_);
    std::unique_ptr<Kept>& slot = readers_[&reader];
    if (!slot) {
      auto made = std::make_unique<KeptStates<State>>(reader);
      if (reader.decode) {
        for (IndexedState& saved : take_saved(reader.name)) {
          if (auto state = reader.decode(saved.state)) {
            saved.mark.key.insert(0, key_prefix_);
            made->cache.adopt(std::move(saved.mark),
                              std::make_shared<const State>(std::move(*state)));
          }
        }
      }
      slot = std::move(made);
    }
    return static_cast<KeptStates<State>&>(*slot).cache;
  }

  // The index's states of a reader not yet read in this run; called under
  // readers_mutex_.
  std::vector<IndexedState> take_saved(std::string_view reader);
  struct BackgroundJob {
    BackgroundRead work;
    bool counted = false;      // reports its progress
    bool loads_index = false;  // the first job of a store with the index
  };
  // Writes the states kept now when one was kept anew since the last save (or always);
  // false when nothing was written.
  bool save_index(bool only_if_changed);
  void load_index(std::ostream& console);
  void wait_for_index_load();
  void start_background(BackgroundJob job);
  void run_background(BackgroundJob& job, const std::stop_token& stop);
  void run_job(BackgroundJob& job, const std::stop_token& stop);
  void run_queued(const std::stop_token& stop);

  std::filesystem::path file_;
  std::string key_prefix_;  // what a kept state's key starts with for this file
  // Guards the map and the saved states not yet taken: a cache, once made, lives as
  // long as the store.
  std::mutex readers_mutex_;
  std::unordered_map<const void*, std::unique_ptr<Kept>> readers_;
  std::vector<IndexedState> saved_;

  // Until the index is loaded on the worker, a read-ahead asked for waits here rather
  // than in the worker's slot, so asking never waits for the load.
  std::mutex load_mutex_;
  std::atomic<bool> index_loaded_ = true;
  std::optional<BackgroundJob> after_load_;
  bool with_index_ = false;  // appends save the index now and then

  std::mutex queued_mutex_;
  std::deque<BackgroundRead> queued_;  // run after the job running now

  std::mutex index_mutex_;               // one save at a time
  std::unique_ptr<SessionIndex> index_;  // set by the load, then used only under index_mutex_
  int appends_since_save_ = 0;
  std::atomic<std::uint64_t> saved_changes_ = 0;  // states kept anew up to the last save
  BackgroundRead read_ahead_;  // the last one asked for, run again to save after appends

  // The counted read-ahead's progress, written by the worker and read by anyone.
  std::atomic<bool> reading_ahead_ = false;
  std::atomic<std::uint64_t> bytes_read_ = 0, step_start_bytes_ = 0, file_size_ = 0;
  std::atomic<int> step_ = 0, steps_ = 1, span_ = 1;

  // Last, so it is stopped and joined before the rest goes.
  Worker<BackgroundJob> background_;
};

template <class State>
SessionReading::SessionReading(const SessionReader<State>& reader, LineFold<State> fold)
    : part_([&reader, fold = std::move(fold)](SessionStore& store) {
        return store.kept_for(reader).shared(store.file(), fold);
      }) {}

}  // namespace ks
