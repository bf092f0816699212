#include "flow/tone_player.hpp"

namespace ks {

QueuedTonePlayer::QueuedTonePlayer(ToneSink& sink)
    : sink_(sink), thread_([this](const std::stop_token& stop) { run(stop); }) {}

QueuedTonePlayer::~QueuedTonePlayer() {
  stop();
  thread_.join();
}

void QueuedTonePlayer::stop() {
  {
    const std::lock_guard lock(mutex_);
    waiting_.reset();
  }
  thread_.request_stop();  // wakes the thread through its stop token
}

void QueuedTonePlayer::play_tone(Tone tone) {
  {
    const std::lock_guard lock(mutex_);
    if (waiting_ || thread_.get_stop_token().stop_requested()) return;
    waiting_ = tone;
  }
  wake_.notify_one();
}

void QueuedTonePlayer::run(const std::stop_token& stop) {
  while (true) {
    Tone next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, stop, [this] { return waiting_.has_value(); });
      if (stop.stop_requested()) return;
      next = *waiting_;
      waiting_.reset();
    }
    try {
      sink_.play(next);
    } catch (...) {
      // A tone that fails to play is simply not heard.
    }
  }
}

}  // namespace ks
