#pragma once
// Pictures of a movie's video track at a list of ascending times, as a still-picture generator
// gives them: for each time the frame on screen then, in upright BGRA at the movie's size. The
// movie is read forward in one pass; a gap of more than kSeekAhead seconds is skipped with a seek.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/media/DecodedPlanes.h"
#include "platform/media/PixelBuffer.h"

namespace vx::MovieSampler {

// Gaps longer than this are sought across rather than decoded through; recordings have a key frame
// every second.
inline constexpr double kSeekAhead = 2.0;
// A time before the track's first frame takes that frame when it comes at most this much later.
inline constexpr double kTolerance = 0.1;

// Called once per time, in order, with the picture (valid during the call) or nullptr when no
// picture could be made for that time. Returning false stops the sampling.
using Sink = std::function<bool(double time, const PixelBuffer* picture)>;

// A movie that cannot be opened, or has no video track, gives nullptr for every time. False when
// the sink stopped the sampling.
bool sample(const std::filesystem::path& movie, std::span<const double> times, const Sink& sink);

// The same pass for callers that read the decoder's own planes (DecodedPlanes, 8-bit 4:2:0, valid
// during the call) where it has them, so that nothing is converted; otherwise with the converted
// picture, as sample() gives it. Both are nullptr when no picture could be made for that time.
using DecodedSink = std::function<bool(double time, const DecodedPlanes* planes, const PixelBuffer* picture)>;
bool sampleDecoded(const std::filesystem::path& movie, std::span<const double> times,
                   const DecodedSink& sink);

// Sampling steps shorter than this are refused, and so are lists longer than kMostTimes (more than
// a day at a thousandth of a second).
inline constexpr double kLeastStep = 0.001;
inline constexpr std::size_t kMostTimes = 100'000'000;

// How the times of a sampling are made: by adding the step to the last time, or as i × step.
enum class Stepping { repeatedAddition, multiplication };

// 0, step, 2 × step, … while below `end`; nothing for a step that is not a number of at least
// kLeastStep or a list that would be longer than kMostTimes.
std::optional<std::vector<double>> sampleTimes(double end, double step, Stepping stepping);

}  // namespace vx::MovieSampler
