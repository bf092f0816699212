#pragma once
// The one owner of the session file: it appends the records and keeps, for each
// reader of the file, what that reader folds of it. A reader (today's facts, the
// progress table, the pattern history…) defines its fold and a `SessionReader`
// beside it; the store keeps the folded states between calls and extends them by the
// appended bytes only, so adding a reader never touches the store. A file replaced,
// truncated or rewritten is read again. A background thread reads ahead whatever its
// caller asks, so the first reading on the typist's side finds it kept.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "support/json.hpp"
#include "support/json_lines.hpp"
#include "support/line_fold_cache.hpp"

namespace ks {

// Names a reader's kept states to the store: one static object per reader, beside
// its fold. The store tells readers apart by this object's address.
template <class State>
struct SessionReader {
  std::string_view name;  // for the developer; unique among readers
  std::size_t kept = 1;   // states kept at once, such as one per profile used in a run
};

// Receives a record of the profile and its 1-based line number (0 when reading newest
// first); returns false to stop.
using SessionVisitor = std::function<bool(Json& record, std::size_t line_number)>;

class SessionStore {
 public:
  explicit SessionStore(std::filesystem::path sessions_file);
  // Stops the background read and waits for it (within one block of reading).
  ~SessionStore();
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Appends the record as one compact line, creating the file when absent. FileError.
  void append(const Json& record) const;

  // The reader's state of the file as it is now: kept, extended by what was appended,
  // or folded afresh. A missing file gives State{}; FileError when it exists but
  // cannot be read; ReadsStopped once `stop` is requested (what was kept stays exact).
  template <class State>
  std::shared_ptr<const State> read(const SessionReader<State>& reader, const LineFold<State>& fold,
                                    std::stop_token stop = {}) {
    return kept_for(reader).read(file_, fold, std::move(stop));
  }

  // Walks the whole records of one profile (records without "user" are Guest's),
  // skipping what the common reading rule skips; nothing is kept.
  void for_each_record_of(const std::string& user, LineOrder order,
                          const SessionVisitor& visit) const;

  // Runs `work` on a background thread, first stopping one still running. Whatever
  // it throws is caught and kept for take_background_failure; a stop leaves what was
  // kept exact.
  using BackgroundRead = std::function<void(SessionStore& store, std::stop_token stop)>;
  void start_background_read(BackgroundRead work);
  void wait_for_background_read();
  // The failure of the last background read, once; nullopt when it had none.
  std::optional<std::string> take_background_failure();

 private:
  struct Kept {
    virtual ~Kept() = default;
  };
  template <class State>
  struct KeptStates final : Kept {
    explicit KeptStates(std::size_t capacity) : cache(capacity) {}
    LineFoldCache<State> cache;
  };

  template <class State>
  LineFoldCache<State>& kept_for(const SessionReader<State>& reader) {
    std::lock_guard lock(readers_mutex_);
    std::unique_ptr<Kept>& slot = readers_[&reader];
    if (!slot) slot = std::make_unique<KeptStates<State>>(reader.kept);
    return static_cast<KeptStates<State>&>(*slot).cache;
  }

  void keep_failure(const char* what) noexcept;

  std::filesystem::path file_;
  // Guards the map only: a cache, once made, lives as long as the store.
  std::mutex readers_mutex_;
  std::unordered_map<const void*, std::unique_ptr<Kept>> readers_;

  std::mutex failure_mutex_;
  std::optional<std::string> failure_;
  // Last, so it is stopped and joined before the rest goes.
  std::jthread background_;
};

}  // namespace ks
