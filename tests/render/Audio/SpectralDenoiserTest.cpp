#include "render/Audio/SpectralDenoiser.h"

#include <gtest/gtest.h>

#include "render/Audio/AudioEnhancer.h"
#include "render/Audio/EnhancementStages.h"
#include "support/AudioFixtures.h"

namespace vx {
namespace {

// A 1 kHz tone that comes and goes over steady noise.
std::vector<float> toneOverNoise(int rate) {
  std::vector<float> x = testing::noise(static_cast<std::size_t>(4 * rate), 0.01f);
  const auto tone = testing::sine(1, 1000, 0.3f, rate);
  for (std::size_t i = 0; i < tone.size(); ++i) x[static_cast<std::size_t>(2 * rate) + i] += tone[i];
  return x;
}

TEST(SpectralDenoiser, LowersSteadyNoiseAndKeepsTheTone) {
  const std::vector<float> in = toneOverNoise(48'000);
  std::vector<float> out = in;
  SpectralDenoiser::process(out, 48'000, 0.6f);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_LE(testing::rmsDB(out, 24'000, 90'000), testing::rmsDB(in, 24'000, 90'000) - 10);
  EXPECT_NEAR(testing::rmsDB(out, 100'000, 140'000), testing::rmsDB(in, 100'000, 140'000), 1.0);
}

TEST(SpectralDenoiser, StreamingInAnyBlocksGivesTheWholeSignalsResult) {
  for (int rate : {24'000, 48'000}) {
    const std::vector<float> in = toneOverNoise(rate);
    std::vector<float> whole = in;
    SpectralDenoiser::process(whole, rate, 0.4f);
    const auto g = SpectralDenoiser::Geometry::of(static_cast<std::int64_t>(in.size()), rate);
    EXPECT_EQ(g.size, rate > 30000 ? 1024 : 512);
    SpectralDenoiser::Profiler profiler(g);
    for (std::size_t at = 0; at < in.size(); at += 777) {
      profiler.pushEnergy(std::span(in).subspan(at, std::min<std::size_t>(777, in.size() - at)));
    }
    profiler.finishEnergy();
    ASSERT_TRUE(profiler.needsSpectra());
    for (std::size_t at = 0; at < in.size(); at += 5000) {
      profiler.pushSpectra(std::span(in).subspan(at, std::min<std::size_t>(5000, in.size() - at)));
    }
    SpectralDenoiser::Stream stream(g, profiler.finishSpectra(), rate, 0.4f);
    std::vector<float> streamed;
    for (std::size_t at = 0; at < in.size(); at += 313) {
      stream.push(std::span(in).subspan(at, std::min<std::size_t>(313, in.size() - at)), streamed);
    }
    stream.finish(streamed);
    EXPECT_EQ(streamed, whole) << rate;
  }
}

TEST(SpectralDenoiser, ShortChannelsPassUnchanged) {
  std::vector<float> x = testing::noise(2048, 0.1f);
  const std::vector<float> before = x;
  SpectralDenoiser::process(x, 48'000, 1.0f);
  EXPECT_EQ(x, before);
}

TEST(EnhancementStages, LimiterHoldsTheCeilingAheadOfAPeak) {
  std::vector<float> x = testing::sine(0.5, 200, 0.5f, 48'000);
  x[12'000] = 1.0f;  // one spike above the ceiling
  std::vector<std::span<float>> channels{x};
  const float ceiling = 0.8912509f;  // −1 dBFS
  AudioEnhancer::limit(channels, 48'000, ceiling);
  EXPECT_LE(testing::peakDB(x), 20 * std::log10(ceiling) + 1e-5);
  // The reduction starts 5 ms (240 frames) before the spike, not earlier.
  EXPECT_FLOAT_EQ(x[11'000], testing::sine(0.5, 200, 0.5f, 48'000)[11'000]);
  EXPECT_LT(std::fabs(x[11'900]), std::fabs(testing::sine(0.5, 200, 0.5f, 48'000)[11'900]));
  // Nothing above the ceiling: nothing changes.
  std::vector<float> calm = testing::sine(0.5, 200, 0.5f, 48'000);
  const std::vector<float> copy = calm;
  std::vector<std::span<float>> calmChannels{calm};
  AudioEnhancer::limit(calmChannels, 48'000, ceiling);
  EXPECT_EQ(calm, copy);
}

TEST(EnhancementStages, PausesAreSoftenedByTheirDepth) {
  // 0.5 s of tone, 1 s of faint room, repeated: once the pause has settled the room is lower by
  // the depth, and the tone stays.
  std::vector<float> x;
  for (int i = 0; i < 4; ++i) {
    const auto tone = testing::sine(0.5, 300, 0.3f, 48'000);
    const auto room = testing::noise(48'000, 0.001f, static_cast<unsigned>(i));
    x.insert(x.end(), tone.begin(), tone.end());
    x.insert(x.end(), room.begin(), room.end());
  }
  const std::vector<float> before = x;
  std::vector<std::span<float>> channels{x};
  AudioEnhancer::softenPauses(channels, 48'000, 12);
  EXPECT_NEAR(testing::rmsDB(x, 57'600, 69'600), testing::rmsDB(before, 57'600, 69'600) - 12, 1);
  EXPECT_NEAR(testing::rmsDB(x, 72'000 + 2'000, 72'000 + 22'000), testing::rmsDB(before, 72'000 + 2'000, 72'000 + 22'000), 0.5);
  EXPECT_EQ(EnhancementStages::roomLevel(std::vector<float>{}), 0);
}

}  // namespace
}  // namespace vx
