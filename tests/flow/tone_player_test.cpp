// The audio thread's queue: one tone plays, one waits, the rest of a burst is dropped.
#include "flow/services/tone_player.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace ks {
namespace {

// A sink whose every tone lasts until the test lets it end, so the test decides exactly
// what is playing while it asks for more.
class GatedSink final : public ToneSink {
 public:
  void play(const Tone& tone) override {
    std::unique_lock lock(mutex_);
    started_.push_back(tone);
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ >= started_.size(); });
  }
  void wait_until_started(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_.size() >= count; });
  }
  void release_one() {
    const std::lock_guard lock(mutex_);
    ++released_;
    changed_.notify_all();
  }
  void release_all_from_now_on() {
    const std::lock_guard lock(mutex_);
    released_ = 1000;
    changed_.notify_all();
  }
  std::vector<Tone> started() {
    const std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Tone> started_;
  std::size_t released_ = 0;
};

constexpr Tone kRight{800, 25};
constexpr Tone kWrong{300, 50};

TEST(QueuedTonePlayer, ABurstLeavesOneToneWaitingAndDropsTheRest) {
  GatedSink sink;
  {
    QueuedTonePlayer player(sink);
    player.play_tone(kRight);
    sink.wait_until_started(1);
    player.play_tone(kWrong);  // waits for the first
    player.play_tone(kRight);  // dropped
    player.play_tone(kRight);  // dropped
    sink.release_one();
    sink.wait_until_started(2);
    player.play_tone(kRight);  // the queue is free again
    sink.release_one();
    sink.wait_until_started(3);
    sink.release_all_from_now_on();
  }
  EXPECT_EQ(sink.started(), (std::vector<Tone>{kRight, kWrong, kRight}));
}

TEST(QueuedTonePlayer, StoppingDropsTheWaitingToneAndEveryLaterOne) {
  GatedSink sink;
  {
    QueuedTonePlayer player(sink);
    player.play_tone(kWrong);
    sink.wait_until_started(1);
    player.play_tone(kRight);
    player.stop();
    player.play_tone(kRight);
    sink.release_all_from_now_on();
  }
  EXPECT_EQ(sink.started(), std::vector<Tone>{kWrong});
}

// A sink that throws is not heard from again, and the player goes on.
TEST(QueuedTonePlayer, AFailingSinkStopsNothing) {
  struct ThrowingSink final : ToneSink {
    std::mutex mutex;
    std::condition_variable done;
    int calls = 0;
    void play(const Tone&) override {
      {
        const std::lock_guard lock(mutex);
        ++calls;
      }
      done.notify_all();
      throw std::runtime_error("device gone");
    }
  } sink;
  QueuedTonePlayer player(sink);
  for (int i = 1; i <= 2; ++i) {
    player.play_tone(kRight);
    std::unique_lock lock(sink.mutex);
    sink.done.wait(lock, [&] { return sink.calls >= i; });
  }
  std::unique_lock lock(sink.mutex);
  EXPECT_EQ(sink.calls, 2);
}

}  // namespace
}  // namespace ks
