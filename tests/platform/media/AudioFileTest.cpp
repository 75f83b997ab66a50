#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioFileWriter.h"
#include "support/AudioFixtures.h"
#include "support/MP3Tone.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

TEST(AudioFileReader, ReadsSeeksAndConverts) {
  const testing::ScratchFolder scratch("audio-file");
  const std::filesystem::path& folder = scratch.path();
  PlanarAudio ramp(2, std::vector<float>(44'100));
  for (std::size_t i = 0; i < 44'100; ++i) {
    ramp[0][i] = static_cast<float>(i) / 44'100;
    ramp[1][i] = -ramp[0][i];
  }
  testing::writeWav(folder / "ramp.wav", ramp, 44'100);
  auto reader = AudioFileReader::open(folder / "ramp.wav");
  ASSERT_TRUE(reader);
  EXPECT_EQ((*reader)->info().sampleRate, 44'100);
  EXPECT_EQ((*reader)->info().channels, 2);
  EXPECT_NEAR((*reader)->info().duration, 1.0, 1e-3);
  ASSERT_TRUE((*reader)->seek(0.5));
  PlanarAudio block;
  ASSERT_EQ((*reader)->read(block, 10).value(), 10);
  EXPECT_EQ(block[0][0], ramp[0][22'050]);
  EXPECT_EQ(block[1][9], ramp[1][22'059]);

  // Converted to 48 kHz mono: the length follows the rate.
  const PlanarAudio mono = testing::readAll(folder / "ramp.wav", 48'000, 1);
  ASSERT_EQ(mono.size(), 1u);
  EXPECT_NEAR(static_cast<double>(mono[0].size()), 48'000, 32);

  auto none = AudioFileReader::open(folder / "missing.wav");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind(), MediaError::Kind::readFailed);
}

TEST(AudioFileReader, ReadsEncodedBytesInMemoryAsItReadsTheFile) {
  const testing::ScratchFolder scratch("audio-bytes");
  const std::filesystem::path& folder = scratch.path();
  const auto tone = testing::sine(0.5, 440, 0.5f, 44'100);
  testing::writeWav(folder / "tone.wav", {tone, tone}, 44'100);
  std::ifstream in(folder / "tone.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  // Converted on the way, and after a seek, the bytes give what the file gives.
  auto fromFile = AudioFileReader::open(folder / "tone.wav", {48'000, 1});
  auto fromBytes = AudioFileReader::openBytes(bytes, {48'000, 1});
  ASSERT_TRUE(fromFile);
  ASSERT_TRUE(fromBytes) << fromBytes.error().message();
  EXPECT_EQ((*fromBytes)->info(), (*fromFile)->info());
  ASSERT_TRUE((*fromFile)->seek(0.25));
  ASSERT_TRUE((*fromBytes)->seek(0.25));
  const PlanarAudio expected = testing::readAll(**fromFile);
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_NEAR(static_cast<double>(expected[0].size()), 12'000, 32);
  EXPECT_EQ(testing::readAll(**fromBytes), expected);

  // Raw MPEG audio describes its track only once probed.
  const std::string& mp3 = testing::mp3Tone();
  ASSERT_FALSE(mp3.empty());
  auto sung = AudioFileReader::openBytes(mp3, {48'000, 0});
  ASSERT_TRUE(sung) << sung.error().message();
  EXPECT_EQ((*sung)->info().channels, 1);
  const PlanarAudio decoded = testing::readAll(**sung);
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_NEAR(static_cast<double>(decoded[0].size()), 48'000, 2'400);
  // The tone is made at an eighth of full scale.
  EXPECT_NEAR(testing::rmsDB(decoded[0], 4'800, 40'000), 20 * std::log10(0.125 / std::sqrt(2.0)), 1.5);

  for (const std::string& junk : {std::string(), std::string("plain text, not audio")}) {
    auto refused = AudioFileReader::openBytes(junk);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), MediaError::Kind::readFailed);
  }
}

TEST(AudioFileWriter, WritesAACThatReadsBack) {
  const testing::ScratchFolder scratch("audio-writer");
  const std::filesystem::path& folder = scratch.path();
  auto writer = AudioFileWriter::create(folder / "tone.m4a", {48'000, 2, 192'000});
  ASSERT_TRUE(writer);
  const auto tone = testing::sine(0.5, 440, 0.5f, 48'000);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE((*writer)->append({tone, tone}));
  ASSERT_TRUE((*writer)->finish());
  const auto probe = testing::probeMovie(folder / "tone.m4a");
  ASSERT_TRUE(probe);
  ASSERT_EQ(probe->streams.size(), 1u);
  EXPECT_EQ(probe->streams[0].codec, "aac");
  EXPECT_EQ(probe->streams[0].channels, 2);
  EXPECT_NEAR(probe->duration, 2.0, 1024.0 / 48'000);
  const PlanarAudio back = testing::readAll(folder / "tone.m4a");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_NEAR(testing::rmsDB(back[0], 4800, 90'000), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.5);
}

}  // namespace
}  // namespace vx
