#pragma once
// The loudness of each channel of a delivery: its RMS as decibels below full scale, the "average
// power" a level meter shows.

#include <vector>

#include "platform/audio/AudioCapture.h"

namespace vx::ChannelPower {

// One value per channel of `chunk`, in dB: 0 for a full-scale square wave, about -3 for a
// full-scale sine, minus infinity for digital silence. Empty when the chunk holds no frame. A
// channel with a NaN sample reads NaN; the reader decides what that means.
std::vector<double> averagePowerDB(const AudioChunk& chunk);

}  // namespace vx::ChannelPower
