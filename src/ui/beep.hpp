#pragma once
// Blocking tone through ALSA's default device. Any failure (no device, busy
// device) is ignored: a missing beep must never disturb typing.
namespace ks {

void play_tone(int frequency_hz, int duration_ms);

}  // namespace ks
