#include "records/session_store.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "support/files.hpp"

namespace ks {

namespace {

// Appends between two saves of the index: a record is about half a megabyte of
// file, so a start after a crash re-reads a few megabytes at most.
constexpr int kAppendsPerSave = 8;

}  // namespace

SessionStore::SessionStore(std::filesystem::path sessions_file)
    : file_(std::move(sessions_file)),
      key_prefix_(line_fold_detail::file_key(file_) + '\0'),
      background_(
          [this](BackgroundJob& job, const std::stop_token& stop) { run_background(job, stop); }) {}

SessionStore::SessionStore(std::filesystem::path sessions_file, WithSessionIndex index)
    : SessionStore(std::move(sessions_file)) {
  // No folder yet means no history to keep either; the index is not worth a console line.
  std::error_code ec;
  if (!std::filesystem::is_directory(file_.parent_path(), ec)) return;
  with_index_ = true;
  index_loaded_ = false;
  // Opening SQLite and reading its states takes a moment on a long history: the window
  // does not wait for it. The worker is idle, so the job is taken at once.
  background_.hand_over({[&console = index.console](SessionStore& store, std::stop_token) {
                           store.load_index(console);
                         },
                         false, true});
}

SessionStore::SessionStore(std::filesystem::path sessions_file, ReadingSessionIndex)
    : SessionStore(std::move(sessions_file)) {
  SessionIndex index(file_.parent_path() / SESSION_INDEX_FILE_NAME, SessionIndex::ReadOnly{});
  saved_ = index.load();
}

// The worker, the last member, stops and joins before anything its job uses goes.
SessionStore::~SessionStore() = default;

void SessionStore::load_index(std::ostream& console) {
  std::unique_ptr<SessionIndex> index;
  std::vector<IndexedState> saved;
  try {
    index = std::make_unique<SessionIndex>(file_.parent_path() / SESSION_INDEX_FILE_NAME, console);
    saved = index->load();
  } catch (...) {
    index.reset();  // only a slower start: every reader folds afresh
    saved.clear();
  }
  {
    std::lock_guard lock(readers_mutex_);
    saved_ = std::move(saved);
  }
  std::lock_guard lock(index_mutex_);
  index_ = std::move(index);
}

void SessionStore::wait_for_index_load() { index_loaded_.wait(false); }

void SessionStore::append(const Json& record) {
  append_line(file_, dumps(record));
  if (!with_index_ || ++appends_since_save_ < kAppendsPerSave) return;
  // The last read-ahead runs again after whatever runs now, folding just the appended
  // lines, and saves, so the typist's thread never waits for the database. One already
  // waiting does the same.
  appends_since_save_ = 0;
  background_.try_hand_over({read_ahead_ ? read_ahead_ : [](SessionStore&, std::stop_token) {}});
}

std::vector<IndexedState> SessionStore::take_saved(std::string_view reader) {
  std::vector<IndexedState> taken;
  std::erase_if(saved_, [&](IndexedState& s) {
    if (s.reader != reader) return false;
    taken.push_back(std::move(s));
    return true;
  });
  return taken;
}

bool SessionStore::save_index() { return save_index(false); }

bool SessionStore::save_index(bool only_if_changed) {
  wait_for_index_load();
  if (!with_index_) return false;
  std::vector<ToSave> to_save;
  std::vector<IndexedState> states;
  std::uint64_t changes = 0;
  {
    std::lock_guard lock(readers_mutex_);
    for (auto& [reader, kept] : readers_) changes += kept->to_save(key_prefix_, to_save);
    // A reading that found every kept state of the file as it is leaves the index as it
    // is: nothing is written.
    if (only_if_changed && changes == saved_changes_) return false;
    // States of readers not read in this run stay as they were: still checked
    // against the file when a later run reads them.
    states = saved_;
  }
  for (ToSave& s : to_save) states.push_back({std::move(s.reader), std::move(s.mark), s.encode()});
  std::lock_guard lock(index_mutex_);
  if (!index_ || !index_->save(states)) return false;
  saved_changes_ = changes;
  return true;
}

void SessionStore::read_together(std::span<const SessionReading> readings, std::stop_token stop) {
  std::vector<std::unique_ptr<SharedFold>> parts;
  std::vector<SharedFold*> folds;
  for (const SessionReading& reading : readings) {
    parts.push_back(reading.part_(*this));
    folds.push_back(parts.back().get());
  }
  const int steps = static_cast<int>(folds.size());
  const auto own = static_cast<int>(std::count_if(
      folds.begin(), folds.end(), [](const SharedFold* f) { return !f->shares_pass(); }));
  auto file = LineFile::open(file_, std::move(stop));
  if (!file) return;
  fold_together(
      *file, folds, [&](std::size_t i) { begin_read_ahead_step(static_cast<int>(i), steps); },
      [&] { begin_read_ahead_step(own, steps, steps - own); });
}

void SessionStore::for_each_record_of(const std::string& user, LineOrder order,
                                      const SessionVisitor& visit) const {
  read_json_lines(file_, order, {[&](Json& record, std::size_t line_number) {
                    return record_user(record) != user || visit(record, line_number);
                  }});
}

void SessionStore::start_background_read(BackgroundRead work) {
  read_ahead_ = work;
  start_background({std::move(work), true});
}

void SessionStore::start_background(BackgroundJob job) {
  const auto count_from_now = [this, &job] {
    if (!job.counted) return;
    bytes_read_ = 0;
    step_start_bytes_ = 0;
    step_ = 0;
    steps_ = 1;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file_, ec);
    file_size_ = ec ? 0 : size;
    reading_ahead_ = true;
  };
  {
    // Before the load has ended no read-ahead has begun: this one replaces any asked
    // for earlier and runs right after the load, and the caller does not wait for it.
    std::lock_guard lock(load_mutex_);
    if (!index_loaded_) {
      count_from_now();
      after_load_ = std::move(job);
      return;
    }
  }
  background_.cancel();
  // The stopped job ends first (within a block), so its counting is over. Counted from
  // the moment it is asked for, so a screen shown next sees it under way.
  background_.wait_until_idle();
  count_from_now();
  background_.hand_over(std::move(job));
}

void SessionStore::queue_background_read(BackgroundRead work) {
  {
    std::lock_guard lock(queued_mutex_);
    queued_.push_back(std::move(work));
  }
  // An empty job wakes an idle worker; a job already waiting runs the queue as well.
  background_.try_hand_over({});
}

void SessionStore::run_background(BackgroundJob& job, const std::stop_token& stop) {
  try {
    run_job(job, stop);
  } catch (...) {
    run_queued(stop);
    throw;
  }
  run_queued(stop);
}

void SessionStore::run_queued(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    BackgroundRead work;
    {
      std::lock_guard lock(queued_mutex_);
      if (queued_.empty()) return;
      work = std::move(queued_.front());
      queued_.pop_front();
    }
    try {
      work(*this, stop);
    } catch (const ReadsStopped&) {
      // Stopped for a read-ahead (run again after it) or for good (never run).
      std::lock_guard lock(queued_mutex_);
      queued_.push_front(std::move(work));
      return;
    }
  }
}

void SessionStore::run_job(BackgroundJob& job, const std::stop_token& stop) {
  if (job.loads_index) {
    job.work(*this, stop);
    // Ended and the read-ahead asked for meanwhile taken in one step, so none is left
    // behind in after_load_.
    std::lock_guard lock(load_mutex_);
    index_loaded_ = true;
    index_loaded_.notify_all();
    if (!after_load_) return;
    job = std::move(*after_load_);
    after_load_.reset();
  }
  if (!job.work) return;  // only woke the worker for the queue
  struct Ended {
    std::atomic<bool>& flag;
    bool counted;
    ~Ended() {
      if (counted) flag = false;
    }
  } ended{reading_ahead_, job.counted};
  std::optional<CountedLineReads> counted;
  if (job.counted) counted.emplace(bytes_read_);
  try {
    job.work(*this, stop);
  } catch (const ReadsStopped&) {
    return;  // what was kept stays exact; the read that replaces it saves
  }
  // The readings are all kept now: a completion waiting for the read-ahead need not
  // wait for the save as well.
  if (job.counted) reading_ahead_ = false;
  // What was read ahead is kept for the next start too.
  if (!stop.stop_requested()) save_index(true);
}

void SessionStore::begin_read_ahead_step(int step, int steps, int span) {
  step_start_bytes_ = bytes_read_.load();
  steps_ = std::max(steps, 1);
  step_ = std::clamp(step, 0, std::max(steps, 1));
  span_ = std::max(span, 1);
}

std::optional<double> SessionStore::read_ahead_progress() const {
  if (!reading_ahead_) return std::nullopt;
  const double size = static_cast<double>(std::max<std::uint64_t>(file_size_, 1));
  const double in_step = std::min(1.0, static_cast<double>(bytes_read_ - step_start_bytes_) / size);
  return std::clamp((step_ + span_ * in_step) / steps_, 0.0, 1.0);
}

void SessionStore::wait_for_background_read() { background_.wait_until_idle(); }

std::optional<std::string> SessionStore::take_background_failure() {
  return background_.take_failure();
}

}  // namespace ks
