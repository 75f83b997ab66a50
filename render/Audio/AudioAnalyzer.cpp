#include "render/Audio/AudioAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/media/AudioFileReader.h"

namespace vx::AudioAnalyzer {

namespace {
constexpr std::int64_t kBlockFrames = 65536;
// Lists longer than this are refused rather than allocated (more than a day at 0.1 s).
constexpr double kMaximumBuckets = 1e7;
}  // namespace

std::vector<float> levels(const std::filesystem::path& file, double duration, double bucketSeconds,
                          const std::atomic<bool>* cancelled) {
  std::error_code ec;
  if (!(duration > 0) || !(bucketSeconds > 0) || !std::filesystem::is_regular_file(file, ec)) return {};
  const double wanted = std::ceil(duration / bucketSeconds);
  if (!(wanted <= kMaximumBuckets)) return {};
  const auto n = static_cast<std::size_t>(std::max(1.0, wanted));
  auto reader = AudioFileReader::open(file);
  if (!reader) return {};
  const double rate = (*reader)->sampleRate();
  std::vector<float> sums(n, 0.f);
  std::vector<std::int64_t> counts(n, 0);
  std::int64_t k = 0;
  PlanarAudio block;
  for (;;) {
    if (cancelled && cancelled->load()) return {};
    auto got = (*reader)->read(block, kBlockFrames);
    // A read that stops early leaves the remaining buckets at 0.
    if (!got || *got == 0) break;
    const float share = 1.0f / static_cast<float>(block.size());
    for (std::int64_t i = 0; i < *got; ++i, ++k) {
      float square = 0;
      for (const auto& channel : block) square += channel[static_cast<std::size_t>(i)] * channel[static_cast<std::size_t>(i)];
      const auto bucket = std::min<std::size_t>(n - 1, static_cast<std::size_t>(static_cast<double>(k) / rate / bucketSeconds));
      sums[bucket] += square * share;
      ++counts[bucket];
    }
  }
  std::vector<float> result(n, 0.f);
  for (std::size_t j = 0; j < n; ++j) {
    if (counts[j] > 0) result[j] = std::sqrt(sums[j] / static_cast<float>(counts[j]));
  }
  return result;
}

std::vector<float> waveform(const std::vector<float>& levels, int buckets) {
  if (levels.empty() || buckets < 1) return {};
  const float peak = *std::max_element(levels.begin(), levels.end());
  if (!(peak > 0)) return std::vector<float>(static_cast<std::size_t>(buckets), 0.f);
  const double c = static_cast<double>(levels.size());
  std::vector<float> bars(static_cast<std::size_t>(buckets));
  for (int i = 0; i < buckets; ++i) {
    const auto start = static_cast<std::size_t>(c / buckets * i);
    const auto end = static_cast<std::size_t>(c / buckets * (i + 1));
    const std::size_t stop = std::min(std::max(end, start + 1), levels.size());
    float loudest = 0;
    for (std::size_t j = start; j < stop; ++j) loudest = std::max(loudest, levels[j]);
    bars[static_cast<std::size_t>(i)] = loudest / peak;
  }
  return bars;
}

}  // namespace vx::AudioAnalyzer
