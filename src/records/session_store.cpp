#include "records/session_store.hpp"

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
    : file_(std::move(sessions_file)), key_prefix_(line_fold_detail::file_key(file_) + '\0') {}

SessionStore::SessionStore(std::filesystem::path sessions_file, WithSessionIndex index)
    : SessionStore(std::move(sessions_file)) {
  // No folder yet means no history to keep either; the index is not worth a console line.
  std::error_code ec;
  if (!std::filesystem::is_directory(file_.parent_path(), ec)) return;
  index_ =
      std::make_unique<SessionIndex>(file_.parent_path() / SESSION_INDEX_FILE_NAME, index.console);
  saved_ = index_->load();
}

SessionStore::~SessionStore() {
  if (background_.joinable()) {
    background_.request_stop();
    background_.join();
  }
}

void SessionStore::append(const Json& record) {
  append_line(file_, dumps(record));
  if (!index_ || ++appends_since_save_ < kAppendsPerSave) return;
  // A read-ahead running now saves when it ends; otherwise the last read-ahead runs
  // again, folding just the appended lines, and saves, so the typist's thread never
  // waits for the database.
  appends_since_save_ = 0;
  if (background_running_) return;
  if (read_ahead_)
    start_background(read_ahead_);
  else
    start_background([](SessionStore&, std::stop_token) {});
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

bool SessionStore::save_index() {
  if (!index_) return false;
  std::vector<ToSave> to_save;
  std::vector<IndexedState> states;
  {
    std::lock_guard lock(readers_mutex_);
    for (auto& [reader, kept] : readers_) kept->to_save(key_prefix_, to_save);
    // States of readers not read in this run stay as they were: still checked
    // against the file when a later run reads them.
    states = saved_;
  }
  for (ToSave& s : to_save) states.push_back({std::move(s.reader), std::move(s.mark), s.encode()});
  std::lock_guard lock(index_mutex_);
  return index_->save(states);
}

void SessionStore::for_each_record_of(const std::string& user, LineOrder order,
                                      const SessionVisitor& visit) const {
  read_json_lines(file_, order, {[&](Json& record, std::size_t line_number) {
                    return record_user(record) != user || visit(record, line_number);
                  }});
}

void SessionStore::start_background_read(BackgroundRead work) {
  read_ahead_ = work;
  start_background(std::move(work));
}

void SessionStore::start_background(BackgroundRead work) {
  if (background_.joinable()) {
    background_.request_stop();
    background_.join();
  }
  background_running_ = true;
  background_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
    try {
      work(*this, stop);
      // What was read ahead is kept for the next start too; a stopped read saves
      // nothing, as the one that replaces it will.
      if (!stop.stop_requested()) save_index();
    } catch (const ReadsStopped&) {
    } catch (const std::exception& error) {
      keep_failure(error.what());
    } catch (...) {
      keep_failure("unknown error");
    }
    background_running_ = false;
  });
}

void SessionStore::keep_failure(const char* what) noexcept {
  try {
    std::lock_guard lock(failure_mutex_);
    failure_ = what;
  } catch (...) {
    // Out of memory for the message: the next reading on the typist's side reports it.
  }
}

void SessionStore::wait_for_background_read() {
  if (background_.joinable()) background_.join();
}

std::optional<std::string> SessionStore::take_background_failure() {
  std::lock_guard lock(failure_mutex_);
  return std::exchange(failure_, std::nullopt);
}

}  // namespace ks
