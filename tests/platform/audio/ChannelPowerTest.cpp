#include "platform/audio/ChannelPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace vx {
namespace {

TEST(ChannelPowerTest, EachChannelReadsItsOwnRMSInDecibels) {
  // Left: a full-scale sine; right: a half-scale square wave; 480 frames at 48 kHz (10 periods).
  std::vector<float> samples;
  for (int i = 0; i < 480; ++i) {
    samples.push_back(static_cast<float>(std::sin(2 * std::numbers::pi * i / 48.0)));
    samples.push_back(i % 2 ? 0.5f : -0.5f);
  }
  const auto powers = ChannelPower::averagePowerDB(AudioChunk{samples, {48'000, 2}});
  ASSERT_EQ(powers.size(), 2u);
  EXPECT_NEAR(powers[0], -3.0103, 1e-3);
  EXPECT_NEAR(powers[1], -6.0206, 1e-3);
}

TEST(ChannelPowerTest, SilenceNaNAndEmptyChunks) {
  const std::vector<float> silent(64, 0.0f);
  const auto quiet = ChannelPower::averagePowerDB(AudioChunk{silent, {48'000, 1}});
  ASSERT_EQ(quiet.size(), 1u);
  EXPECT_EQ(quiet[0], -std::numeric_limits<double>::infinity());
  std::vector<float> broken = {0.1f, std::numeric_limits<float>::quiet_NaN()};
  EXPECT_TRUE(std::isnan(ChannelPower::averagePowerDB(AudioChunk{broken, {48'000, 1}})[0]));
  EXPECT_TRUE(ChannelPower::averagePowerDB(AudioChunk{{}, {48'000, 2}}).empty());
}

}  // namespace
}  // namespace vx
