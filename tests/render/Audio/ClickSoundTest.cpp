#include "render/Audio/ClickSound.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Util/AtomicFile.h"
#include "support/AudioFixtures.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

TEST(ClickSound, SamplesFollowTheRecipe) {
  const std::vector<float> s = ClickSound::samples();
  ASSERT_EQ(s.size(), 3360u);
  EXPECT_EQ(s[0], 0.0f);
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  EXPECT_EQ(peak, 0.6f);
  EXPECT_NE(s[48], 0.0f);
  EXPECT_EQ(ClickSound::samples(), s);
}

TEST(ClickSound, WritesTheSameFloatFileEveryTimeCreatingItsFolder) {
  const testing::ScratchFolder scratch("click");
  const std::filesystem::path& folder = scratch.path();
  const auto first = folder / "a" / "assets" / std::string(ClickSound::assetName);
  const auto second = folder / "b" / std::string(ClickSound::assetName);
  ASSERT_TRUE(ClickSound::write(first));
  ASSERT_TRUE(ClickSound::write(second));
  EXPECT_EQ(AtomicFile::read(first).value(), AtomicFile::read(second).value());

  // Read back by ffprobe and by the decoder: CAF, 32-bit float, 48 kHz mono, the exact samples.
  const std::string probe = testing::runCommand(
      "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -show_entries format=format_name -of csv=p=0 " +
      testing::quoted(first));
  EXPECT_NE(probe.find("pcm_f32"), std::string::npos) << probe;
  EXPECT_NE(probe.find("48000"), std::string::npos) << probe;
  EXPECT_NE(probe.find("caf"), std::string::npos) << probe;
  const PlanarAudio back = testing::readAll(first);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], ClickSound::samples());
}

TEST(ClickSound, AFolderThatCannotBeMadeIsAnError) {
  const testing::ScratchFolder scratch("click-fail");
  const std::filesystem::path& folder = scratch.path();
  ASSERT_TRUE(AtomicFile::write(folder / "file", "x"));
  const auto written = ClickSound::write(folder / "file" / "assets" / std::string(ClickSound::assetName));
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("click sound"), std::string::npos);
}

}  // namespace
}  // namespace vx
