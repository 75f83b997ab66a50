#include "render/Audio/ClickSound.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/Util/AtomicFile.h"
#include "platform/audiofile/PCMFile.h"

namespace vx::ClickSound {

namespace {
constexpr int kCount = 3360;
constexpr double kToneRadians = 19477.874452256718;   // 2π × 3100
constexpr double kThumpRadians = 1068.1415022205297;  // 2π × 170
constexpr std::uint32_t kNoiseSeed = 0x9E3779B9u;
}  // namespace

std::vector<float> samples() {
  std::vector<float> out(kCount);
  std::uint32_t state = kNoiseSeed;
  float lp = 0;
  for (int i = 0; i < kCount; ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    const double tone = (std::exp(-t / 0.0045) * std::sin(t * kToneRadians)) * 0.45;
    const double thump = (std::exp(-t / 0.011) * std::sin(t * kThumpRadians)) * 0.5;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const float n = static_cast<float>(state) * 0x1p-32f * 2.0f - 1.0f;
    lp = lp + (n - lp) * 0.35f;
    const double noise = (std::exp(-t / 0.0025) * static_cast<double>(lp)) * 0.55;
    const double attack = std::min(t / 0.001, 1.0);
    out[static_cast<std::size_t>(i)] = static_cast<float>(((tone + noise) + thump) * attack);
  }
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  if (out.empty()) peak = 1;
  const float divisor = std::max(peak, 0.000001f);
  for (float& v : out) v = v / divisor * 0.6f;
  return out;
}

std::expected<void, std::string> write(const std::filesystem::path& destination) {
  std::error_code ec;
  std::filesystem::create_directories(destination.parent_path(), ec);
  if (ec) return std::unexpected(fmt::format("Could not create the folder for the click sound: {}", ec.message()));
  const std::vector<float> sound = samples();
  std::optional<std::string> failure;
  auto written = AtomicFile::writeWith(destination, [&](int fd) -> AtomicFile::Result {
    auto writer = createCAFWriter(fd, "the sound", sampleRate, 1);
    std::expected<void, AudioFileError> done;
    if (!writer) done = std::unexpected(writer.error());
    if (done) done = (*writer)->write(sound);
    if (done) done = (*writer)->close();
    if (!done) {
      failure = done.error().message();
      return std::unexpected(std::make_error_code(std::errc::io_error));
    }
    return {};
  });
  if (!written) {
    return std::unexpected(fmt::format("Could not write the click sound: {}", failure.value_or(written.error().message())));
  }
  return {};
}

}  // namespace vx::ClickSound
