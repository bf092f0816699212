#include "records/session_store.hpp"

#include <utility>

#include "support/files.hpp"

namespace ks {

SessionStore::SessionStore(std::filesystem::path sessions_file) : file_(std::move(sessions_file)) {}

SessionStore::~SessionStore() {
  if (background_.joinable()) {
    background_.request_stop();
    background_.join();
  }
}

void SessionStore::append(const Json& record) const { append_line(file_, dumps(record)); }

void SessionStore::for_each_record_of(const std::string& user, LineOrder order,
                                      const SessionVisitor& visit) const {
  read_json_lines(file_, order, {[&](Json& record, std::size_t line_number) {
                    return record_user(record) != user || visit(record, line_number);
                  }});
}

void SessionStore::start_background_read(BackgroundRead work) {
  if (background_.joinable()) {
    background_.request_stop();
    background_.join();
  }
  background_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
    try {
      work(*this, stop);
    } catch (const ReadsStopped&) {
    } catch (const std::exception& error) {
      keep_failure(error.what());
    } catch (...) {
      keep_failure("unknown error");
    }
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
