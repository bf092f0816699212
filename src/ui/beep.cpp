#include "ui/beep.hpp"

#include <alsa/asoundlib.h>

#include <cmath>
#include <vector>

namespace ks {
namespace {

void silent_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void play_tone(int frequency_hz, int duration_ms) {
  static const bool handler_set = [] {
    snd_lib_error_set_handler(silent_alsa_errors);
    return true;
  }();
  (void)handler_set;
  constexpr unsigned rate = 44100;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1,
                         50000) < 0) {
    snd_pcm_close(pcm);
    return;
  }
  const auto frames = static_cast<std::size_t>(rate) * static_cast<std::size_t>(duration_ms) / 1000;
  std::vector<short> samples(frames);
  const double step = 2.0 * M_PI * frequency_hz / rate;
  for (std::size_t i = 0; i < frames; ++i)
    samples[i] = static_cast<short>(std::sin(step * static_cast<double>(i)) * 12000);
  const snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples.data(), frames);
  if (written < 0) snd_pcm_recover(pcm, static_cast<int>(written), 1);
  snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
}

}  // namespace ks
