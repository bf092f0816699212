/*
 * Plays a Tone as a blocking sine wave on ALSA's default PCM device. tone_samples builds 16-bit
 * mono samples at kRate, and play opens the device if needed, prepares it, writes the samples and
 * drains it. A failure at any of these steps closes the device, so the next play opens it afresh.
 */
#include "ui/beep.hpp"

#include <alsa/asoundlib.h>

#include <cmath>
#include <vector>

namespace ks {
namespace {

constexpr unsigned kRate = 44100;

void silent_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

std::vector<short> tone_samples(const Tone& tone) {
  // 100 ms gives 44100 * 100 / 1000 = 4410 frames; a negative duration gives none.
  const auto frames = static_cast<std::size_t>(kRate) *
                      static_cast<std::size_t>(std::max(0, tone.duration_ms)) / 1000;
  std::vector<short> samples(frames);
  // This is the phase advance per frame, in radians; an amplitude of 12000 stays inside the signed
  // 16-bit range.
  const double step = 2.0 * M_PI * tone.frequency_hz / kRate;
  for (std::size_t i = 0; i < frames; ++i)
    samples[i] = static_cast<short>(std::sin(step * static_cast<double>(i)) * 12000);
  return samples;
}

}  // namespace

AlsaToneSink::~AlsaToneSink() { close(); }

bool AlsaToneSink::open() {
  if (pcm_) return true;
  // The error handler is installed once per process, so ALSA's library prints nothing when it
  // fails.
  static const bool handler_set = [] {
    snd_lib_error_set_handler(silent_alsa_errors);
    return true;
  }();
  (void)handler_set;
  if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    pcm_ = nullptr;
    return false;
  }
  // The parameters are signed 16-bit little-endian samples, interleaved, one channel, kRate frames
  // per second, resampling allowed and 50000 microseconds of latency.
  if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                         50000) < 0) {
    close();
    return false;
  }
  return true;
}

void AlsaToneSink::close() {
  if (pcm_) snd_pcm_close(pcm_);
  pcm_ = nullptr;
}

void AlsaToneSink::play(const Tone& tone) {
  if (!open()) return;
  const std::vector<short> samples = tone_samples(tone);
  // After a drain the device waits in its set-up state; prepare starts it again.
  const bool played = snd_pcm_prepare(pcm_) >= 0 &&
                      snd_pcm_writei(pcm_, samples.data(), samples.size()) >= 0 &&
                      snd_pcm_drain(pcm_) >= 0;
  if (!played) close();  // opened afresh at the next tone
}

}  // namespace ks
