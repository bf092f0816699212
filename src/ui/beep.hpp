#pragma once
// Tones through ALSA's default device. The device is opened at the first tone and kept
// open; after an error it is closed and opened again at the next tone. Any failure (no
// device, busy device) is ignored: a missing beep must never disturb typing.
#include "flow/services/tone_player.hpp"

typedef struct _snd_pcm snd_pcm_t;

namespace ks {

class AlsaToneSink final : public ToneSink {
 public:
  AlsaToneSink() = default;
  ~AlsaToneSink() override;
  AlsaToneSink(const AlsaToneSink&) = delete;
  AlsaToneSink& operator=(const AlsaToneSink&) = delete;

  // Blocks until the tone has played.
  void play(const Tone& tone) override;

 private:
  bool open();
  void close();

  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace ks
