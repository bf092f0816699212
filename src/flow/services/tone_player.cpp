/*
 * Hands each tone to one worker that plays it on the sink; a tone the worker refuses is dropped.
 */
#include "flow/services/tone_player.hpp"

namespace ks {

QueuedTonePlayer::QueuedTonePlayer(ToneSink& sink)
    : sink_(sink), worker_([this](Tone& tone, const std::stop_token&) { sink_.play(tone); }) {}

QueuedTonePlayer::~QueuedTonePlayer() = default;

void QueuedTonePlayer::play_tone(Tone tone) { worker_.try_hand_over(tone); }

}  // namespace ks
