#pragma once
// Audio files and signals for the audio tests: float WAV files written directly (independent of the
// code under test), speech made with espeak-ng, noise, and measures of what comes back.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/media/AudioFileReader.h"
#include "support/MovieProbe.h"

namespace vx::testing {

// A 32-bit float WAV file of `planar` channels.
inline void writeWav(const std::filesystem::path& path, const PlanarAudio& planar, int rate) {
  const auto channels = static_cast<std::uint16_t>(planar.size());
  const auto frames = static_cast<std::uint32_t>(planar.empty() ? 0 : planar[0].size());
  const std::uint32_t bytes = frames * channels * 4;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(3);  // IEEE float
  u16(channels);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * channels * 4);
  u16(static_cast<std::uint16_t>(channels * 4));
  u16(32);
  out.write("data", 4);
  u32(bytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (const auto& channel : planar) out.write(reinterpret_cast<const char*>(&channel[i]), 4);
  }
}

inline std::vector<float> sine(double seconds, double frequency, float level, int rate) {
  std::vector<float> x(static_cast<std::size_t>(std::llround(seconds * rate)));
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = level * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
  }
  return x;
}

inline std::vector<float> noise(std::size_t count, float rms, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::normal_distribution<float> normal(0, rms);
  std::vector<float> x(count);
  for (float& v : x) v = normal(random);
  return x;
}

// Every channel from where `reader` stands to the end.
inline PlanarAudio readAll(AudioFileReader& reader) {
  PlanarAudio all(reader.channels()), block;
  while (true) {
    auto got = reader.read(block, 65536);
    if (!got || *got == 0) break;
    for (std::size_t c = 0; c < all.size(); ++c) all[c].insert(all[c].end(), block[c].begin(), block[c].end());
  }
  return all;
}

// Every channel of a file, decoded by the code under test at `rate` (0: the file's own).
inline PlanarAudio readAll(const std::filesystem::path& path, int rate = 0, int channels = 0) {
  auto reader = AudioFileReader::open(path, {rate, channels});
  if (!reader) return {};
  return readAll(**reader);
}

// Speech spoken by espeak-ng, as mono floats at `rate`; empty when espeak-ng is missing.
inline std::vector<float> speech(const std::filesystem::path& folder, const std::string& text, int rate) {
  const auto wav = folder / "speech.wav";
  runCommand("espeak-ng -s 150 -w " + quoted(wav) + " '" + text + "' 2>/dev/null");
  auto planar = readAll(wav, rate, 1);
  return planar.empty() ? std::vector<float>{} : planar[0];
}

inline double rmsDB(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  double s = 0;
  for (std::size_t i = from; i < to; ++i) s += static_cast<double>(x[i]) * x[i];
  const double r = to > from ? std::sqrt(s / static_cast<double>(to - from)) : 0;
  return r <= 1e-9 ? -120 : 20 * std::log10(r);
}

inline double peakDB(const std::vector<float>& x) {
  float p = 0;
  for (float v : x) p = std::max(p, std::fabs(v));
  return p <= 1e-9f ? -120 : 20 * std::log10(p);
}

// The frequency (to `resolution` Hz) with the most energy between `low` and `high`.
inline double dominantFrequency(const std::vector<float>& x, int rate, double low, double high, double resolution = 5) {
  double best = low, bestPower = -1;
  for (double f = low; f <= high; f += resolution) {
    const double w = 2 * std::numbers::pi * f / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
      const double s = v + c * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

}  // namespace vx::testing
