#pragma once
// Small pictures, tones and host times for tests of the movie writers, and private temp folders.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/media/MediaSample.h"

namespace vx::testing {

// Host times in nanoseconds, as the capture stamps them.
constexpr std::int32_t kHostTimeScale = 1'000'000'000;

inline MediaTime hostTime(double seconds) { return MediaTime::fromSeconds(seconds, kHostTimeScale); }

// An evenly grey picture with a small moving square, so that frames differ.
inline std::shared_ptr<const PixelBuffer> greyFrame(int width, int height, int grey, int frameNumber = 0) {
  auto picture = std::make_shared<PixelBuffer>(PixelBuffer::make(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = picture->bytes.data() + y * picture->bytesPerRow + x * 4;
      const bool square = (x / 8) == (frameNumber % (width / 8)) && y < 8;
      const std::uint8_t v = static_cast<std::uint8_t>(square ? 255 - grey : grey);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  return picture;
}

inline VideoSample frameAt(const std::shared_ptr<const PixelBuffer>& picture, double seconds,
                           double duration) {
  return {picture, hostTime(seconds), hostTime(duration)};
}

// A stereo sine tone of `seconds` at 48 kHz.
inline std::shared_ptr<const AudioBuffer> tone(double seconds, double frequency = 440, float level = 0.5f,
                                               int rate = 48'000) {
  auto buffer = std::make_shared<AudioBuffer>();
  buffer->sampleRate = rate;
  buffer->channels = 2;
  const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
  buffer->samples.resize(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const float v = level * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * i / rate));
    buffer->samples[2 * i] = buffer->samples[2 * i + 1] = v;
  }
  return buffer;
}

inline AudioSample audioAt(const std::shared_ptr<const AudioBuffer>& audio, double seconds) {
  return {audio, hostTime(seconds), hostTime(static_cast<double>(audio->frameCount()) / audio->sampleRate)};
}

// A new empty folder under $VEXMARA_TEST_TMP (or the system's temp folder).
inline std::filesystem::path makeTestFolder(const std::string& name) {
  const char* root = std::getenv("VEXMARA_TEST_TMP");
  const std::filesystem::path base = root && *root ? root : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(base);
  std::string pattern = (base / (name + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return {};
  return std::filesystem::path(buffer.data());
}

}  // namespace vx::testing
