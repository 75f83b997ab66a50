#pragma once
// How loud an audio file is over time: the RMS level of fixed-length buckets (linear, 1 for a
// full-scale square wave), and bars scaled to the loudest for drawing.

#include <atomic>
#include <filesystem>
#include <vector>

namespace vx::AudioAnalyzer {

// One level per bucket of `bucketSeconds` covering `duration`, from the file's first audio track.
// Each frame counts once at the decoder's rate, its channels' squares averaged, so a stereo file
// measures like a mono one. Samples past the last bucket fold into it; a file shorter than
// `duration` leaves its last buckets at 0. Every failure (no file, no audio, duration or bucket not
// above 0, a read error, cancellation) gives an empty list. Only the sums are held, one per bucket.
std::vector<float> levels(const std::filesystem::path& file, double duration, double bucketSeconds,
                          const std::atomic<bool>* cancelled = nullptr);

// `buckets` bars, each the loudest level of its share of `levels` over the loudest of all.
std::vector<float> waveform(const std::vector<float>& levels, int buckets);

}  // namespace vx::AudioAnalyzer
