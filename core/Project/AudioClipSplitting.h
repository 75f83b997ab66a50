#pragma once
// Cutting one audio clip into pieces that play on from each other, for the edits that must change
// or move only part of a clip's sound.

#include <initializer_list>
#include <vector>

#include "core/Project/AudioClip.h"

namespace vx::AudioClipSplitting {

// The clip cut at each of `points` (ascending timeline times) that lies more than a video split's
// margin inside it, in timeline order; the clip alone when none does. Each piece continues the file
// where the one before it stopped. The first piece keeps the id and the fade in, the last the fade
// out; the pieces between get new ids and no fades, so the sound runs on without a dip.
std::vector<AudioClip> split(const AudioClip& clip, std::initializer_list<double> points);

}  // namespace vx::AudioClipSplitting
