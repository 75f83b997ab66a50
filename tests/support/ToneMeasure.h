#pragma once
// Measures tones in recorded sound for tests: how strong one frequency is against the whole signal,
// and the decoded audio of a movie as mono floats.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "support/MovieProbe.h"

namespace vx::testing {

// The share (0…1) of the signal's energy at `frequency` (Goertzel over the whole span).
inline double toneShare(std::span<const float> samples, double frequency, int sampleRate) {
  if (samples.empty()) return 0;
  const double w = 2 * std::numbers::pi * frequency / sampleRate;
  const double coefficient = 2 * std::cos(w);
  double s1 = 0, s2 = 0, energy = 0;
  for (float x : samples) {
    const double s = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
    energy += static_cast<double>(x) * x;
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  // A pure tone of n samples gives power = energy × n / 2.
  return energy > 0 ? power / (energy * static_cast<double>(samples.size()) / 2) : 0;
}

inline double rms(std::span<const float> samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (float x : samples) sum += static_cast<double>(x) * x;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

// The audio of `path`, decoded by the ffmpeg tool to mono 32-bit floats at `sampleRate`.
inline std::vector<float> decodedMono(const std::filesystem::path& path, int sampleRate) {
  const std::string out = runCommand("ffmpeg -v error -i " + quoted(path) + " -vn -ac 1 -ar " +
                                     std::to_string(sampleRate) + " -f f32le - 2>/dev/null");
  std::vector<float> samples(out.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), out.data(), samples.size() * sizeof(float));
  return samples;
}

}  // namespace vx::testing
