#include "render/Source/VideoFrameSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "tests/support/GeneratedMovies.h"
#include "tests/support/SyntheticMedia.h"

namespace vx {
namespace {

using testing::CountingMovie;
using testing::frameNumber;
using testing::greyAt;
using testing::makeCountingMovie;
using testing::makeTestFolder;

// Where each reader of a source started, seen from around the real reader.
struct ReaderLog {
  std::vector<double> starts;
};

class LoggingReader final : public VideoTrackReader {
 public:
  LoggingReader(std::unique_ptr<VideoTrackReader> inner, std::shared_ptr<ReaderLog> log)
      : inner_(std::move(inner)), log_(std::move(log)) {}
  const VideoTrackInfo& info() const override { return inner_->info(); }
  std::expected<void, MediaError> start(double seconds) override {
    log_->starts.push_back(seconds);
    return inner_->start(seconds);
  }
  std::expected<void, MediaError> startAtKeyFrame(double seconds) override {
    return inner_->startAtKeyFrame(seconds);
  }
  std::unique_ptr<DecodedVideoFrame> next() override { return inner_->next(); }
  void cancel() override { inner_->cancel(); }
  std::expected<void, MediaError> convert(const DecodedVideoFrame& frame, PixelBuffer& into) override {
    return inner_->convert(frame, into);
  }

 private:
  std::unique_ptr<VideoTrackReader> inner_;
  std::shared_ptr<ReaderLog> log_;
};

// Frames at given times (NaN: untimed); each picture's first byte is the frame's index.
class ScriptedReader final : public VideoTrackReader {
 public:
  explicit ScriptedReader(std::vector<double> times) : times_(std::move(times)) {}
  const VideoTrackInfo& info() const override { return info_; }
  std::expected<void, MediaError> start(double) override {
    next_ = 0;
    return {};
  }
  std::expected<void, MediaError> startAtKeyFrame(double) override { return start(0); }
  std::unique_ptr<DecodedVideoFrame> next() override {
    if (next_ >= times_.size()) return nullptr;
    auto frame = std::make_unique<Frame>();
    frame->index = next_;
    frame->seconds = times_[next_++];
    return frame;
  }
  void cancel() override {}
  std::expected<void, MediaError> convert(const DecodedVideoFrame& frame, PixelBuffer& into) override {
    into.bytes[0] = static_cast<std::uint8_t>(static_cast<const Frame&>(frame).index);
    return {};
  }

 private:
  struct Frame final : DecodedVideoFrame {
    std::size_t index = 0;
    double seconds = 0;
    double time() const override { return seconds; }
  };
  std::vector<double> times_;
  std::size_t next_ = 0;
  VideoTrackInfo info_{.nominalFrameRate = 10, .width = 4, .height = 2, .quarterTurns = 0, .duration = 1};
};

TEST(VideoFrameSourceScriptTest, PlacesAnUntimedFrameJustAfterTheOneBefore) {
  auto source = VideoFrameSource::open("scripted.mov", [](const std::filesystem::path&) {
    return std::expected<std::unique_ptr<VideoTrackReader>, MediaError>(
        std::make_unique<ScriptedReader>(std::vector<double>{0, std::nan(""), 0.1}));
  });
  ASSERT_TRUE(source);
  auto index = [&](double t) {
    auto picture = (*source)->frame(t);
    return picture && *picture ? (*picture)->bytes[0] : -1;
  };
  EXPECT_EQ(index(0.01), 0);
  EXPECT_EQ(index(0.02), 1) << "the untimed frame counts as shown from 1/60 s";
  EXPECT_EQ(index(0.1), 2);
}

class VideoFrameSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::filesystem::path(makeTestFolder("video-frame-source"));
    ASSERT_TRUE(makeCountingMovie(*folder_ / "counting.mov"));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    delete folder_;
  }

  static std::filesystem::path movie() { return *folder_ / "counting.mov"; }

  std::unique_ptr<VideoFrameSource> openLogged(const std::filesystem::path& path) {
    auto source = VideoFrameSource::open(path,
                                         [log = log_](const std::filesystem::path& p)
                                             -> std::expected<std::unique_ptr<VideoTrackReader>, MediaError> {
                                           auto reader = VideoTrackReader::open(p);
                                           if (!reader) return std::unexpected(reader.error());
                                           return std::make_unique<LoggingReader>(std::move(*reader), log);
                                         });
    EXPECT_TRUE(source) << source.error().message();
    return source ? std::move(*source) : nullptr;
  }

  // The number of the frame shown at `seconds`, or −1 for none.
  static int shown(VideoFrameSource& source, double seconds) {
    auto picture = source.frame(seconds);
    EXPECT_TRUE(picture) << picture.error().message();
    if (!picture || !*picture) return -1;
    return frameNumber(**picture);
  }

  static std::filesystem::path* folder_;
  std::shared_ptr<ReaderLog> log_ = std::make_shared<ReaderLog>();
};

std::filesystem::path* VideoFrameSourceTest::folder_ = nullptr;

TEST_F(VideoFrameSourceTest, DescribesTheTrack) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  EXPECT_FLOAT_EQ(source->nominalFrameRate(), 30);
  EXPECT_EQ(source->naturalSize(), (SizeF{160, 90}));
  EXPECT_NEAR(source->duration(), 2.0, 0.05);
  EXPECT_EQ(source->asset(), movie());
  EXPECT_TRUE(log_->starts.empty()) << "opening starts no reader";
}

TEST_F(VideoFrameSourceTest, GivesTheFrameOnScreenAtATime) {
  struct Case {
    double seconds;
    int frame;
  };
  // Each from a fresh source, so every one starts its own reader.
  for (const Case& c : {Case{0, 0}, Case{1.0 / 30, 1}, Case{0.02, 0}, Case{0.5, 15}, Case{1.0, 30},
                        Case{1.2, 36}, Case{1.99, 59}}) {
    auto source = openLogged(movie());
    ASSERT_TRUE(source);
    auto picture = source->frame(c.seconds);
    ASSERT_TRUE(picture && *picture) << c.seconds;
    EXPECT_EQ((*picture)->width, 160);
    EXPECT_EQ((*picture)->height, 90);
    EXPECT_EQ(frameNumber(**picture), c.frame) << c.seconds;
  }
}

TEST_F(VideoFrameSourceTest, ReadsForwardWithOneReader) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  for (int n = 0; n < 60; ++n) EXPECT_EQ(shown(*source, n * (1.0 / 30)), n);
  EXPECT_EQ(log_->starts, (std::vector<double>{0}));
  // A time a hair before the frame shown is that frame again.
  EXPECT_EQ(shown(*source, 59 / 30.0 - 0.0005), 59);
  EXPECT_EQ(log_->starts.size(), 1u);
}

TEST_F(VideoFrameSourceTest, JumpsFarAheadWithANewReaderAndShortOnesByReading) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  EXPECT_EQ(shown(*source, 0.2), 6);
  EXPECT_EQ(shown(*source, 0.9), 27);  // 0.7 s ahead: read through
  EXPECT_EQ(log_->starts.size(), 1u);
  EXPECT_EQ(shown(*source, 1.8), 54);  // 0.9 s ahead: a new reader before it
  ASSERT_EQ(log_->starts.size(), 2u);
  EXPECT_NEAR(log_->starts[1], 1.75, 1e-9);
}

TEST_F(VideoFrameSourceTest, StepsBackWithANewReader) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  EXPECT_EQ(shown(*source, 1.0), 30);
  EXPECT_EQ(shown(*source, 0.5), 15);
  ASSERT_EQ(log_->starts.size(), 2u);
  EXPECT_NEAR(log_->starts[0], 0.95, 1e-9);
  EXPECT_NEAR(log_->starts[1], 0.45, 1e-9);
  // Back to the start of the movie, which begins at its first frame.
  EXPECT_EQ(shown(*source, 0.01), 0);
  EXPECT_EQ(log_->starts.back(), 0.0);
}

TEST_F(VideoFrameSourceTest, KeepsTheLastFrameJustPastTheEndAndNoneFarBeyond) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  EXPECT_EQ(shown(*source, 1.9), 57);
  EXPECT_EQ(shown(*source, 2.4), 59);
  EXPECT_EQ(log_->starts.size(), 1u);
  EXPECT_EQ(shown(*source, 4.0), -1);
  ASSERT_EQ(log_->starts.size(), 2u);
  EXPECT_NEAR(log_->starts[1], 3.95, 1e-9);
}

TEST_F(VideoFrameSourceTest, NegativeTimesHaveNoPictureAndKeepTheReader) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  EXPECT_EQ(shown(*source, 1.0), 30);
  for (double t : {-2.0, -0.0001, -std::numeric_limits<double>::infinity(), std::nan("")}) {
    auto picture = source->frame(t);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, nullptr) << t;
  }
  EXPECT_EQ(shown(*source, 1.0 + 1 / 30.0), 31);
  EXPECT_EQ(log_->starts.size(), 1u) << "an intro card before the recording costs no restart";
}

TEST_F(VideoFrameSourceTest, StartsAgainAfterCancel) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  EXPECT_EQ(shown(*source, 0.5), 15);
  source->cancel();
  EXPECT_EQ(shown(*source, 0.6), 18);
  ASSERT_EQ(log_->starts.size(), 2u);
  EXPECT_NEAR(log_->starts[1], 0.55, 1e-9);
}

TEST_F(VideoFrameSourceTest, HandsOutTheSamePictureForTheSameFrame) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  auto first = source->frame(0.5);
  auto again = source->frame(0.51);
  ASSERT_TRUE(first && again && *first);
  EXPECT_EQ(first->get(), again->get());
}

TEST_F(VideoFrameSourceTest, KeyFramePictureComesFromAKeyFrameNearTheTime) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  // Key frames every second: 0, 1. At 1.3 the key frame at 1 s is within the tolerance.
  TimedPicture near = source->keyFramePicture(1.3);
  ASSERT_TRUE(near.picture);
  EXPECT_EQ(frameNumber(*near.picture), 30);
  EXPECT_NEAR(near.time, 1.0, 1e-6);
  // At 0.7 the key frame at 1 s is 0.3 s ahead, the later one within the window.
  TimedPicture ahead = source->keyFramePicture(0.7);
  ASSERT_TRUE(ahead.picture);
  EXPECT_NEAR(ahead.time, 1.0, 1e-6);
  // The exact reader is untouched by key-frame pictures.
  EXPECT_TRUE(log_->starts.empty());
}

TEST_F(VideoFrameSourceTest, KeyFramePictureDecodesOnWhenTheKeyFrameIsTooFarBefore) {
  const auto path = *folder_ / "sparse-keys.mov";
  ASSERT_TRUE(makeCountingMovie(path, CountingMovie{.seconds = 3, .keyInterval = 90, .extra = ""}));
  auto source = openLogged(path);
  ASSERT_TRUE(source);
  TimedPicture picture = source->keyFramePicture(2.5);
  ASSERT_TRUE(picture.picture);
  EXPECT_NEAR(picture.time, 1.5, 1.0 / 30 + 1e-6);
  EXPECT_EQ(frameNumber(*picture.picture), static_cast<int>(std::lround(picture.time * 30)));
}

TEST_F(VideoFrameSourceTest, TurnsPicturesUprightByTheDisplayMatrix) {
  // A white block in the top-left corner of a landscape picture, in a track whose display matrix
  // turns it a quarter turn.
  const auto plain = *folder_ / "marked.mov";
  const auto turned = *folder_ / "turned.mov";
  ASSERT_TRUE(testing::runFFmpeg(
      "-f lavfi -i \"color=c=black:s=160x90:r=30:d=1,drawbox=x=0:y=0:w=40:h=20:c=white:t=fill\" -c:v libx264 "
      "-preset ultrafast -pix_fmt yuv420p",
      plain));
  ASSERT_TRUE(
      testing::runFFmpeg("-i " + testing::quoted(plain) + " -c copy -metadata:s:v:0 rotate=90", turned));
  auto source = openLogged(turned);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->naturalSize(), (SizeF{90, 160}));
  EXPECT_EQ(source->track().quarterTurns, 1);
  auto picture = source->frame(0.1);
  ASSERT_TRUE(picture && *picture);
  const PixelBuffer& p = **picture;
  ASSERT_EQ(p.width, 90);
  ASSERT_EQ(p.height, 160);
  // Where ffmpeg's own player shows the block: the bottom-left corner.
  const std::string reference = testing::runCommand("ffmpeg -v error -i " + testing::quoted(turned) +
                                                    " -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null");
  ASSERT_EQ(reference.size(), 90u * 160u);
  for (auto [x, y] : {std::pair{5, 5}, {84, 5}, {5, 154}, {84, 154}, {15, 130}}) {
    const int expected = static_cast<unsigned char>(reference[static_cast<std::size_t>(y) * 90 + x]);
    EXPECT_NEAR(greyAt(p, x, y), expected, 24) << x << "," << y;
  }
  EXPECT_GT(greyAt(p, 5, 154), 200);
  EXPECT_LT(greyAt(p, 5, 5), 50);
}

TEST_F(VideoFrameSourceTest, RefusesFilesWithoutVideoAndMissingFiles) {
  const auto sound = *folder_ / "sound-only.mov";
  ASSERT_TRUE(testing::runFFmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a aac", sound));
  auto noVideo = VideoFrameSource::open(sound);
  ASSERT_FALSE(noVideo);
  EXPECT_EQ(noVideo.error(), ExportError::noVideoTrack());
  EXPECT_EQ(noVideo.error().message(), "The recording has no video track.");

  auto missing = VideoFrameSource::open(*folder_ / "nowhere.mov");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ExportError::Kind::readerFailed);
  EXPECT_EQ(missing.error().message(),
            "Could not read the recording: could not open nowhere.mov (No such file or directory)");
}

TEST_F(VideoFrameSourceTest, RefusesPlaylistsDressedAsMovies) {
  // Each names the real movie beside it; a reader that followed it would open that file.
  const std::filesystem::path target = movie().filename();
  const std::vector<std::pair<std::string, std::string>> playlists = {
      {"concat.mov", "ffconcat version 1.0\nfile '" + target.string() + "'\n"},
      {"hls.mov", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + target.string() +
                      "\n#EXT-X-ENDLIST\n"},
  };
  for (const auto& [name, text] : playlists) {
    const auto path = *folder_ / name;
    std::ofstream(path) << text;
    // An unrestricted reader does follow it.
    auto probed = testing::probeMovie(path);
    ASSERT_TRUE(probed && probed->video()) << name;
    auto source = VideoFrameSource::open(path);
    ASSERT_FALSE(source) << name;
    EXPECT_EQ(source.error(), ExportError::readerFailed(name + " is not a movie file"));
  }
}

}  // namespace
}  // namespace vx
