#pragma once
// Typing tones. The key handlers only hand a tone over and return at once, so the time a
// tone takes to play never delays the time stamps of the keys typed meanwhile.
#include "support/worker.hpp"

namespace ks {

struct Tone {
  int frequency_hz = 0;
  int duration_ms = 0;
  friend bool operator==(const Tone&, const Tone&) = default;
};

// What the lesson logic sees: asks for a tone, never waits for it, never fails.
class TonePlayer {
 public:
  virtual ~TonePlayer() = default;
  virtual void play_tone(Tone tone) = 0;
};

// Plays nothing: the default until the application attaches a real player.
class SilentTonePlayer final : public TonePlayer {
 public:
  void play_tone(Tone) override {}
};

// A sound device that plays one tone to its end, blocking meanwhile. Failures are its
// own business: it reports none.
class ToneSink {
 public:
  virtual ~ToneSink() = default;
  virtual void play(const Tone& tone) = 0;
};

// Feeds a sink from one audio thread. While a tone plays, one more may wait; any further
// tone is dropped, so a burst of keys leaves no backlog to hear afterwards.
class QueuedTonePlayer final : public TonePlayer {
 public:
  explicit QueuedTonePlayer(ToneSink& sink);
  ~QueuedTonePlayer() override;
  QueuedTonePlayer(const QueuedTonePlayer&) = delete;
  QueuedTonePlayer& operator=(const QueuedTonePlayer&) = delete;

  void play_tone(Tone tone) override;
  // Drops the waiting tone and plays nothing more; the playing tone runs out on the
  // audio thread. Destruction stops, then waits for that tone to end.
  void stop() { worker_.shut_down(); }

 private:
  ToneSink& sink_;
  // A tone that fails to play is simply not heard: its failure is never taken.
  Worker<Tone> worker_;
};

}  // namespace ks
