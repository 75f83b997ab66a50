#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "platform/audio/VoiceProcessor.h"
#include "support/ToneMeasure.h"

namespace vx {
namespace {

// Runs `signal` through a processor with `settings` in 10 ms frames.
std::vector<float> processed(std::vector<float> signal, const VoiceProcessingSettings& settings) {
  auto processor = makeWebRTCVoiceProcessor(48'000, settings);
  EXPECT_TRUE(processor);
  if (!processor) return {};
  const auto size = static_cast<std::size_t>((*processor)->frameSize());
  EXPECT_EQ(size, 480u);
  for (std::size_t at = 0; at + size <= signal.size(); at += size) {
    EXPECT_TRUE((*processor)->process(std::span(signal).subspan(at, size)));
  }
  return signal;
}

std::vector<float> whiteNoise(std::size_t count, float level) {
  std::mt19937 random(7);
  std::normal_distribution<float> normal(0, level);
  std::vector<float> samples(count);
  for (float& s : samples) s = normal(random);
  return samples;
}

TEST(VoiceProcessor, SteadyNoiseIsSuppressed) {
  const std::size_t seconds3 = 3 * 48'000;
  const auto noise = whiteNoise(seconds3, 0.05f);
  const auto out = processed(noise, {.highPass = false, .noiseSuppression = true, .gainControl = false});
  ASSERT_EQ(out.size(), noise.size());
  // Once the suppressor has learnt the noise (after the first second), it takes most of it away.
  const std::span<const float> tailIn(noise.data() + 48'000, noise.size() - 48'000);
  const std::span<const float> tailOut(out.data() + 48'000, out.size() - 48'000);
  EXPECT_LT(testing::rms(tailOut), 0.5 * testing::rms(tailIn));
}

TEST(VoiceProcessor, TheHighPassTakesAwayHum) {
  // 30 Hz hum under a 1 kHz tone: the filter keeps the tone and removes most of the hum.
  std::vector<float> signal(2 * 48'000);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / 48'000;
    signal[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 30 * t) +
                                   0.1 * std::sin(2 * std::numbers::pi * 1000 * t));
  }
  const auto out = processed(signal, {.highPass = true, .noiseSuppression = false, .gainControl = false});
  const std::span<const float> tailOut(out.data() + 48'000, 48'000);
  const std::span<const float> tailIn(signal.data() + 48'000, 48'000);
  const double humIn = testing::toneShare(tailIn, 30, 48'000) * testing::rms(tailIn);
  const double humOut = testing::toneShare(tailOut, 30, 48'000) * testing::rms(tailOut);
  EXPECT_LT(humOut, 0.5 * humIn);
  EXPECT_GT(testing::toneShare(tailOut, 1000, 48'000), 0.5);
}

TEST(VoiceProcessor, GainControlLiftsAQuietVoice) {
  std::vector<float> signal(3 * 48'000);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    signal[i] =
        static_cast<float>(0.01 * std::sin(2 * std::numbers::pi * 300 * static_cast<double>(i) / 48'000));
  }
  const auto out = processed(signal, {.highPass = false, .noiseSuppression = false, .gainControl = true});
  const std::span<const float> tailOut(out.data() + 2 * 48'000, 48'000);
  EXPECT_GT(testing::rms(tailOut),
            1.5 * testing::rms(std::span<const float>(signal.data() + 2 * 48'000, 48'000)));
}

TEST(VoiceProcessor, RefusesRatesAndFramesItCannotProcess) {
  auto odd = makeWebRTCVoiceProcessor(44'100);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error().kind(), AudioError::Kind::processingUnavailable);
  auto processor = makeWebRTCVoiceProcessor(16'000);
  ASSERT_TRUE(processor);
  EXPECT_EQ((*processor)->frameSize(), 160);
  std::vector<float> wrong(100);
  EXPECT_FALSE((*processor)->process(wrong));
}

}  // namespace
}  // namespace vx
