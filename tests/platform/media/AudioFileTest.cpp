#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>

#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioFileWriter.h"
#include "platform/media/MovieWriter.h"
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

// A recording's microphone file is written in fragments, whose demuxer leaves the encoder's priming
// (1024 samples of AAC, 21 ms) in front of the sound: read back, the sound starts where it was
// written, not 21 ms late.
TEST(AudioFileReader, ReadsAFragmentedRecordingFromItsFirstWrittenSample) {
  const testing::ScratchFolder scratch("audio-fragmented");
  const std::filesystem::path path = scratch.path() / "microphone.m4a";
  auto writer = makeRecordingMovieWriter(path);
  ASSERT_TRUE(writer);
  MovieWriter& w = **writer;
  ASSERT_TRUE(w.addAudioInput({48'000, 1, 128'000}));
  ASSERT_TRUE(w.startWriting());
  w.startSession(MediaTime::make(0, 48'000));
  // Silence, then a tone from 0.1 s on; two seconds in blocks of 10 ms.
  constexpr std::int64_t kOnset = 4'800, kBlock = 480, kTotal = 96'000;
  for (std::int64_t at = 0; at < kTotal; at += kBlock) {
    auto buffer = std::make_shared<AudioBuffer>(AudioBuffer{48'000, 1, std::vector<float>(kBlock)});
    for (std::int64_t i = 0; i < kBlock; ++i) {
      const std::int64_t n = at + i - kOnset;
      buffer->samples[i] =
          n < 0 ? 0 : 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * n / 48'000.0));
    }
    ASSERT_TRUE(w.waitUntilReadyForAudio(std::chrono::seconds(10)));
    ASSERT_TRUE(w.appendAudio({buffer, MediaTime::make(at, 48'000), MediaTime::make(kBlock, 48'000)}));
  }
  std::promise<MovieWriter::Status> finished;
  w.finishWriting(MediaTime::make(kTotal, 48'000), [&](MovieWriter::Status s) { finished.set_value(s); });
  ASSERT_EQ(finished.get_future().get(), MovieWriter::Status::completed);

  const PlanarAudio heard = testing::readAll(path, 48'000, 1);
  ASSERT_EQ(heard.size(), 1u);
  const auto first =
      std::find_if(heard[0].begin(), heard[0].end(), [](float v) { return std::fabs(v) > 0.1f; });
  ASSERT_NE(first, heard[0].end()) << "the tone is in the file";
  // The codec smears an onset over a few samples either way; the priming is 1024.
  EXPECT_NEAR(static_cast<double>(first - heard[0].begin()), kOnset, 48);
  EXPECT_NEAR(static_cast<double>(heard[0].size()), kTotal, 1024);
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
