#pragma once
// Frame delays of an animated GIF, which are whole centiseconds.

#include <cstdint>

namespace vx::GIFTiming {

// Above 50 frames a second (delays under 2 centiseconds) common players slow a GIF down to 10
// centiseconds a frame, so a GIF never asks for more.
inline constexpr std::int64_t kMaxFPS = 50;

// `fps` lowered to kMaxFPS.
std::int64_t cappedFPS(std::int64_t fps);

// GIF delays are whole centiseconds. Frame n of a clock at `fps` is shown for this many, spread so
// that the first n frames together last 100 n / fps rounded: 7, 6, 7, 7, 6, … at 15 fps, 15 frames
// taking exactly a second.
int delay(std::int64_t frame, double fps);

}  // namespace vx::GIFTiming
