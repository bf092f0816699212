#pragma once
// The one pattern for work off the event loop's thread (the tone player, the package
// writer's second thread, the submission worker):
// - work is handed over by value into a one-job slot; the owner gives the job away and
//   shares none of its own objects with the thread through it;
// - a stop is requested explicitly: cancel() drops a waiting job and sets the running
//   job's stop token, which the job checks between blocks of its work; shut_down() does
//   that for good, and destruction shuts down and joins;
// - every exception a job throws is caught on the worker's thread; the first one's
//   message is kept for the owner to take on its own thread (take_failure), and the
//   worker goes on with the next job. Results go back the same way jobs come: by value,
//   handed to the owner's thread (a Qt owner posts them to its event loop).
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

namespace ks {

template <class Job>
class Worker {
 public:
  using Run = std::function<void(Job&, const std::stop_token&)>;

  // The thread starts at once and waits for the first job.
  explicit Worker(Run run)
      : run_(std::move(run)), thread_([this](const std::stop_token& stop) { loop(stop); }) {}
  ~Worker() {
    shut_down();
    thread_.join();  // the job in progress, if any, ends first
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Puts the job in the slot unless one already waits there or the worker is shut
  // down; returns whether it was taken. Never waits for the thread.
  bool try_hand_over(Job job) {
    {
      const std::lock_guard lock(mutex_);
      if (waiting_ || thread_.get_stop_token().stop_requested()) return false;
      waiting_ = std::move(job);
    }
    changed_.notify_all();
    return true;
  }
  // Waits until no job waits or runs, then hands this one over (dropped after shut_down).
  void hand_over(Job job) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !waiting_ && !busy_; });
      if (thread_.get_stop_token().stop_requested()) return;
      waiting_ = std::move(job);
    }
    changed_.notify_all();
  }
  // Waits until no job waits or runs.
  void wait_until_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_ && !busy_; });
  }
  // Drops a job that has not started and asks the running one to stop; later jobs run.
  void cancel() {
    const std::lock_guard lock(mutex_);
    waiting_.reset();
    job_stop_.request_stop();
  }
  // Cancels, and takes no job any more.
  void shut_down() {
    cancel();
    thread_.request_stop();  // wakes the thread through its stop token
  }
  // The first failure since the last call, as its message.
  std::optional<std::string> take_failure() {
    const std::lock_guard lock(mutex_);
    return std::exchange(failure_, std::nullopt);
  }

 private:
  void loop(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (changed_.wait(lock, stop, [this] { return waiting_.has_value(); })) {
      Job job = std::move(*waiting_);
      waiting_.reset();
      busy_ = true;
      job_stop_ = std::stop_source();
      const std::stop_token job_stop = job_stop_.get_token();
      lock.unlock();
      std::optional<std::string> failed;
      try {
        run_(job, job_stop);
      } catch (const std::exception& e) {
        failed = e.what();
      } catch (...) {
        failed = "unknown error";
      }
      lock.lock();
      if (failed && !failure_) failure_ = std::move(failed);
      busy_ = false;
      changed_.notify_all();
    }
  }

  Run run_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<Job> waiting_;
  bool busy_ = false;
  std::stop_source job_stop_;
  std::optional<std::string> failure_;
  std::jthread thread_;  // last: started once everything above exists
};

}  // namespace ks
