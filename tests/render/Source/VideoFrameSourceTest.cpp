#include "render/Source/VideoFrameSource.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>
#include <vector>

#include "tests/render/Source/SourceFixtures.h"
#include "tests/support/GeneratedMovies.h"
#include "tests/support/SyntheticMedia.h"

namespace vx {
namespace {

using testing::CountingMovie;
using testing::frameNumber;
using testing::greyAt;
using testing::makeCountingMovie;
using testing::makeTestFolder;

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
  auto source =
      VideoFrameSource::open("scripted.mov", [](const std::filesystem::path&, VideoTrackReader::Use) {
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

TEST(VideoFrameSourceScriptTest, HasNoPictureBeforeTheFirstFrame) {
  auto source = VideoFrameSource::open("late.mov", [](const std::filesystem::path&, VideoTrackReader::Use) {
    return std::expected<std::unique_ptr<VideoTrackReader>, MediaError>(
        std::make_unique<ScriptedReader>(std::vector<double>{0.5, 0.6}));
  });
  ASSERT_TRUE(source);
  auto before = (*source)->frame(0.2);
  ASSERT_TRUE(before);
  EXPECT_EQ(*before, nullptr);
  auto first = (*source)->frame(0.5);
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->bytes[0], 0);
}

// The instant the picture next changes is the earliest time that gives the next frame, also for
// frames at irregular times and close together; none before the first picture and after the last.
TEST(VideoFrameSourceScriptTest, TellsWhenThePictureNextChanges) {
  const std::vector<double> times{0.05, 0.1003, 0.2999, 0.3};
  const auto open = [&] {
    return VideoFrameSource::open("scripted.mov", [&](const std::filesystem::path&, VideoTrackReader::Use) {
      return std::expected<std::unique_ptr<VideoTrackReader>, MediaError>(
          std::make_unique<ScriptedReader>(times));
    });
  };
  auto source = open();
  ASSERT_TRUE(source);
  EXPECT_FALSE((*source)->nextPictureTime()) << "before any frame was asked for";
  ASSERT_TRUE((*source)->frame(0.01));
  EXPECT_FALSE((*source)->nextPictureTime()) << "before the first picture";
  ASSERT_TRUE((*source)->frame(0.06));
  for (std::size_t i = 1; i < times.size(); ++i) {
    const auto next = (*source)->nextPictureTime();
    ASSERT_TRUE(next) << i;
    EXPECT_LE(*next, times[i]) << i;
    EXPECT_GT(*next, times[i] - 1e-5) << i;
    auto shown = (*source)->frame(*next);
    ASSERT_TRUE(shown && *shown) << i;
    EXPECT_EQ((*shown)->bytes[0], i) << "the next frame from that instant on";
    // Just before it the frame before is still on screen.
    auto fresh = open();
    ASSERT_TRUE(fresh);
    auto before = (*fresh)->frame(std::nextafter(*next, 0.0));
    ASSERT_TRUE(before && *before) << i;
    EXPECT_EQ((*before)->bytes[0], i - 1) << i;
  }
  EXPECT_FALSE((*source)->nextPictureTime()) << "after the last picture";
}

// The converter writes whole runs of 16 pixels: a picture of another width is converted into
// padded rows and copied, so nothing beyond each row's width is touched (and nothing past the
// picture's end, where the heap would be corrupted).
TEST(VideoTrackReaderConversion, WritesNoPixelBeyondARowsWidth) {
  const auto folder = testing::makeTestFolder("reader-widths");
  for (const int width : {600, 604, 608, 616}) {
    const auto path = folder / ("white-edge-" + std::to_string(width) + ".mov");
    ASSERT_TRUE(
        testing::runFFmpeg(fmt::format("-f lavfi -i \"color=c=black:s={}x32:r=10:d=0.3,drawbox=x={}:y=0:"
                                       "w=8:h=32:color=white:t=fill\" -c:v libx264 -qp 0 -pix_fmt yuv420p",
                                       width, width - 8),
                           path));
    auto reader = VideoTrackReader::open(path, VideoTrackReader::Use::passes);
    ASSERT_TRUE(reader) << reader.error().message();
    ASSERT_TRUE((*reader)->start(0));
    auto frame = (*reader)->next();
    ASSERT_TRUE(frame) << width;
    // One spare pixel at the end of every row, which must keep its mark.
    constexpr std::uint8_t kMark = 0xA5;
    PixelBuffer picture{width, 32, width * 4 + 4, std::vector<std::uint8_t>((width * 4 + 4) * 32, kMark)};
    ASSERT_TRUE((*reader)->convert(*frame, picture)) << width;
    for (int y = 0; y < 32; ++y) {
      const std::uint8_t* row = picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow;
      ASSERT_EQ(std::vector<std::uint8_t>(row + width * 4, row + width * 4 + 4),
                std::vector<std::uint8_t>(4, kMark))
          << width << " wide, row " << y;
      EXPECT_GT(row[(width - 1) * 4 + 1], 235) << width << " wide, row " << y << ": the white edge";
      EXPECT_LT(row[(width - 9) * 4 + 1], 20) << width << " wide, row " << y << ": black before it";
    }
  }
  std::filesystem::remove_all(folder);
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
    return testing::openLogged(path, log_);
  }

  // The number of the frame shown at `seconds`, or −1 for none.
  static int shown(VideoFrameSource& source, double seconds) {
    auto picture = source.frame(seconds);
    EXPECT_TRUE(picture) << picture.error().message();
    if (!picture || !*picture) return -1;
    return frameNumber(**picture);
  }

  static std::filesystem::path* folder_;
  std::shared_ptr<testing::ReaderLog> log_ = std::make_shared<testing::ReaderLog>();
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

TEST_F(VideoFrameSourceTest, JumpsPastAKeyFrameWithANewReaderAndReadsOnWithinAGroup) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  EXPECT_EQ(shown(*source, 0.2), 6);
  EXPECT_EQ(shown(*source, 0.9), 27);  // before the key frame at 1 s: read through
  EXPECT_EQ(log_->starts.size(), 1u);
  EXPECT_EQ(shown(*source, 1.2), 36);  // past it: a new reader before the wanted frame
  ASSERT_EQ(log_->starts.size(), 2u);
  EXPECT_NEAR(log_->starts[1], 1.15, 1e-9);
  EXPECT_EQ(shown(*source, 1.9), 57);  // 0.7 s on in the same group: read through
  EXPECT_EQ(log_->starts.size(), 2u);

  // One key frame in three seconds: a jump of two seconds within it reads on, as a new reader
  // would decode the same frames from the top again.
  const auto path = *folder_ / "one-group.mov";
  ASSERT_TRUE(makeCountingMovie(path, CountingMovie{.seconds = 3, .keyInterval = 90, .extra = ""}));
  auto sparse = openLogged(path);
  ASSERT_TRUE(sparse);
  EXPECT_EQ(shown(*sparse, 0.1), 3);
  EXPECT_EQ(shown(*sparse, 2.1), 63);
  EXPECT_EQ(log_->starts.size(), 3u);
}

// A movie with B-frames, as recordings come: scrubbing forward, back, across key frames and just
// before them gives every frame byte for byte as a reader from the top decodes it, though frames
// before the wanted one go undecoded where none refer to them.
TEST_F(VideoFrameSourceTest, ScrubsToExactlyTheFramesOfAPassFromTheTop) {
  const auto path = *folder_ / "b-frames.mov";
  ASSERT_TRUE(makeCountingMovie(path, CountingMovie{.keyInterval = 15, .extra = "-bf 3"}));
  auto whole = VideoTrackReader::open(path, VideoTrackReader::Use::passes);
  ASSERT_TRUE(whole) << whole.error().message();
  ASSERT_TRUE((*whole)->start(0));
  std::vector<PixelBuffer> frames;
  while (auto frame = (*whole)->next()) {
    frames.push_back(PixelBuffer::make(160, 90));
    ASSERT_TRUE((*whole)->convert(*frame, frames.back()));
    ASSERT_EQ(frameNumber(frames.back()), static_cast<int>(frames.size()) - 1);
  }
  ASSERT_EQ(frames.size(), 60u);
  auto source = openLogged(path);
  ASSERT_TRUE(source);
  for (double seconds :
       {0.37, 0.74, 1.11, 1.48, 1.85, 0.2, 0.45, 0.49, 0.5, 0.97, 1.0, 1.96, 1.4, 1.45, 0.0, 1.2, 1.3}) {
    const int expected = static_cast<int>(std::floor(seconds * 30 + 1e-6));
    auto picture = source->frame(seconds);
    ASSERT_TRUE(picture && *picture) << seconds;
    ASSERT_EQ(frameNumber(**picture), expected) << seconds;
    const PixelBuffer& want = frames[static_cast<std::size_t>(expected)];
    EXPECT_EQ((*picture)->bytes, want.bytes) << seconds;
  }
}

TEST_F(VideoFrameSourceTest, StepsBackWithANewReader) {
  auto source = openLogged(movie());
  ASSERT_TRUE(source);
  EXPECT_EQ(shown(*source, 1.0), 30);
  EXPECT_EQ(shown(*source, 0.5), 15);
  ASSERT_EQ(log_->starts.size(), 2u);
  // The key frame at 1 s, rather than just before it in the group before.
  EXPECT_NEAR(log_->starts[0], 1.0, 1e-5);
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

// A scrub that comes back near a key frame gets the picture decoded for it before, alike to what a
// new decode gives, without reading; a time whose picture is another key frame's is not answered.
TEST_F(VideoFrameSourceTest, KeyFramePicturesAreKeptForTimesNearTheirKeyFrame) {
  const auto path = *folder_ / "four-seconds.mov";
  ASSERT_TRUE(makeCountingMovie(path, CountingMovie{.seconds = 4, .keyInterval = 30, .extra = ""}));
  auto source = openLogged(path);
  ASSERT_TRUE(source);
  EXPECT_FALSE(source->keptKeyFramePicture(1.3));
  const TimedPicture first = source->keyFramePicture(1.3);
  ASSERT_TRUE(first.picture);
  EXPECT_EQ(frameNumber(*first.picture), 30);
  for (const double seconds : {0.6, 1.0, 1.45}) {
    const auto kept = source->keptKeyFramePicture(seconds);
    ASSERT_TRUE(kept) << seconds;
    EXPECT_EQ(kept->picture, first.picture) << seconds;
    EXPECT_EQ(kept->time, first.time) << seconds;
    EXPECT_EQ(source->keyFramePicture(seconds).picture, first.picture) << seconds;
    auto fresh = openLogged(path);
    ASSERT_TRUE(fresh);
    const TimedPicture decoded = fresh->keyFramePicture(seconds);
    ASSERT_TRUE(decoded.picture) << seconds;
    EXPECT_EQ(decoded.time, kept->time) << seconds;
    EXPECT_EQ(decoded.picture->bytes, kept->picture->bytes) << seconds;
  }
  EXPECT_FALSE(source->keptKeyFramePicture(1.6)) << "the key frame at 2 s is the one for 1.6";
  EXPECT_FALSE(source->keptKeyFramePicture(0.4)) << "the key frame at 0 s is the one for 0.4";
  // The movie's last key frame: its index tells of every frame, so nothing comes after it.
  const TimedPicture last = source->keyFramePicture(3.5);
  ASSERT_TRUE(last.picture);
  EXPECT_NEAR(last.time, 3.0, 1e-6);
  const auto keptLast = source->keptKeyFramePicture(3.2);
  ASSERT_TRUE(keptLast);
  EXPECT_EQ(keptLast->picture, last.picture);
}

// Asked for the key frames near a scrub, the source decodes those beside its key frame on a worker
// and keeps them, alike to a decode of their own.
TEST_F(VideoFrameSourceTest, KeepsTheKeyFramesBesideAScrubWhenAsked) {
  const auto path = *folder_ / "four-seconds-near.mov";
  ASSERT_TRUE(makeCountingMovie(path, CountingMovie{.seconds = 4, .keyInterval = 30, .extra = ""}));
  auto source = openLogged(path);
  ASSERT_TRUE(source);
  source->keepKeyFramesNear(1.2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline &&
         !(source->keptKeyFramePicture(2.2) && source->keptKeyFramePicture(0.2)))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto after = source->keptKeyFramePicture(2.2);
  ASSERT_TRUE(after);
  EXPECT_EQ(frameNumber(*after->picture), 60);
  ASSERT_TRUE(source->keptKeyFramePicture(0.2));
  EXPECT_FALSE(source->keptKeyFramePicture(1.2)) << "the scrub's own key frame is its own decode's";
  auto fresh = openLogged(path);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->keyFramePicture(2.2).picture->bytes, after->picture->bytes);
  EXPECT_TRUE(log_->starts.empty());
}

// Where frames are reordered (B-frames) each key frame is decoded ahead of its time on screen, here
// by a whole second (two frames at two a second): the key frames kept beside a scrub are still the
// ones shown at 0, 4 and 6 s, each as a decode of its own gives it.
TEST_F(VideoFrameSourceTest, KeepsTheKeyFramesBesideAScrubOfAMovieWithReorderedFrames) {
  const auto path = *folder_ / "reordered.mov";
  ASSERT_TRUE(
      makeCountingMovie(path, CountingMovie{.fps = 2, .seconds = 10, .keyInterval = 4, .extra = "-bf 3"}));
  auto source = openLogged(path);
  ASSERT_TRUE(source);
  source->keepKeyFramesNear(2.2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline &&
         !(source->keptKeyFramePicture(4.2) && source->keptKeyFramePicture(6.2) &&
           source->keptKeyFramePicture(0.2)))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  struct Case {
    double at;
    int frame;
    double time;
  };
  for (const Case c : {Case{4.2, 8, 4.0}, Case{6.2, 12, 6.0}, Case{0.2, 0, 0.0}}) {
    const auto kept = source->keptKeyFramePicture(c.at);
    ASSERT_TRUE(kept) << c.at;
    EXPECT_EQ(frameNumber(*kept->picture), c.frame) << c.at;
    EXPECT_NEAR(kept->time, c.time, 1e-6) << c.at;
  }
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

TEST_F(VideoFrameSourceTest, ReadsHEVCRecordings) {
  const auto path = *folder_ / "counting-hevc.mov";
  ASSERT_TRUE(testing::runFFmpeg(
      "-f lavfi -i \"color=c=black:s=160x90:r=30:d=2,geq=lum='16+3*N':cb=128:cr=128\" -c:v libx265 "
      "-x265-params log-level=error -preset ultrafast -qp 4 -g 30 -pix_fmt yuv420p -tag:v hvc1",
      path));
  auto source = openLogged(path);
  ASSERT_TRUE(source);
  EXPECT_EQ(shown(*source, 0.5), 15);
  EXPECT_EQ(shown(*source, 1.0), 30);
  EXPECT_EQ(shown(*source, 0.2), 6);
}

TEST_F(VideoFrameSourceTest, ACutOffMovieEndsAtItsLastWholeFrame) {
  // A recording whose writer stopped mid-way: the index promises 60 frames, the file holds fewer.
  const auto whole = *folder_ / "whole.mov";
  const auto cut = *folder_ / "cut.mov";
  ASSERT_TRUE(makeCountingMovie(whole, CountingMovie{.extra = "-movflags +faststart"}));
  {
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 6 / 10);
  }
  const std::string counted = testing::runCommand(
      "ffprobe -v error -count_frames -show_entries "
      "stream=nb_read_frames -of csv=p=0 " +
      testing::quoted(cut) + " 2>/dev/null");
  const int decodable = std::atoi(counted.c_str());
  ASSERT_GT(decodable, 5);
  ASSERT_LT(decodable, 60);
  auto source = openLogged(cut);
  ASSERT_TRUE(source);
  // Read on in order: the last whole frame stays on screen, as at the end of any movie.
  const int lastWithin = std::min(59, decodable - 1 + static_cast<int>(VideoFrameSource::kJumpLimit * 30));
  for (int n = 0; n <= lastWithin; ++n) EXPECT_EQ(shown(*source, n / 30.0), std::min(n, decodable - 1)) << n;
  EXPECT_EQ(log_->starts.size(), 1u);
  // Asked for far beyond it, like any time past the end: no picture, and no error.
  auto beyond = source->frame(1.99);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(*beyond, nullptr);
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
            "Could not read the recording: nowhere.mov did not open (No such file or directory)");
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
