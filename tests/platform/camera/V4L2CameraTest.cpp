#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/camera/v4l2/V4L2Camera.h"
#include "platform/camera/v4l2/V4L2FormatChoice.h"
#include "platform/camera/v4l2/V4L2FrameDecoder.h"
#include "support/FakeV4L2Device.h"
#include "support/MovieProbe.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

constexpr std::uint32_t mjpeg = V4L2_PIX_FMT_MJPEG;
constexpr std::uint32_t yuyv = V4L2_PIX_FMT_YUYV;

TEST(V4L2FormatChoice, PicksTheSmallestCoveringSizeThenTheRateThenYUYV) {
  // A typical webcam: YUYV is slow at large sizes, MJPEG fast at all.
  const std::vector<V4L2Offer> webcam{{yuyv, 640, 480, 30},    {yuyv, 1280, 720, 10},
                                      {yuyv, 1920, 1080, 5},   {mjpeg, 640, 480, 30},
                                      {mjpeg, 1280, 720, 30},  {mjpeg, 1280, 720, 60},
                                      {mjpeg, 1920, 1080, 30}, {V4L2_PIX_FMT_H264, 1280, 720, 30}};
  struct Case {
    CameraRequest request;
    V4L2Offer chosen;
  };
  const std::vector<Case> cases{
      {{1280, 720, 30}, {mjpeg, 1280, 720, 30}},    // YUYV does not reach 30 there
      {{1280, 720, 10}, {yuyv, 1280, 720, 10}},     // YUYV reaches it and needs no decoding
      {{640, 480, 30}, {yuyv, 640, 480, 30}},       // equal offers: YUYV
      {{1000, 600, 30}, {mjpeg, 1280, 720, 30}},    // the smallest size that covers it
      {{3840, 2160, 30}, {mjpeg, 1920, 1080, 30}},  // nothing covers it: the largest
      {{1280, 720, 50}, {mjpeg, 1280, 720, 60}},    // the lowest rate that reaches it
      {{1920, 1080, 60}, {mjpeg, 1920, 1080, 30}},  // none reaches it: the fastest
  };
  for (const Case& c : cases) {
    const auto chosen = V4L2FormatChoice::choose(webcam, c.request);
    ASSERT_TRUE(chosen) << c.request.width << "x" << c.request.height;
    EXPECT_EQ(*chosen, c.chosen) << c.request.width << "x" << c.request.height << "@"
                                 << c.request.framesPerSecond;
  }
  // 29.97 counts as 30.
  const std::vector<V4L2Offer> ntsc{{yuyv, 1280, 720, 29.97}, {mjpeg, 1280, 720, 60}};
  EXPECT_EQ(V4L2FormatChoice::choose(ntsc, {1280, 720, 30})->pixelFormat, yuyv);
  // Only formats we cannot read, or broken offers: nothing.
  const std::vector<V4L2Offer> unreadable{
      {V4L2_PIX_FMT_H264, 1280, 720, 30}, {yuyv, 0, 720, 30}, {mjpeg, 640, 480, 0}};
  EXPECT_FALSE(V4L2FormatChoice::choose(unreadable, {}));
}

TEST(V4L2FrameDecoder, YUYVBecomesBGRAWithTheDevicesRowStride) {
  // 4 × 2 pixels, rows padded to 12 bytes: a white top row and a black bottom row (limited range).
  std::vector<std::uint8_t> frame(12 * 2, 0xEE);
  for (int x = 0; x < 4; ++x) {
    frame[static_cast<std::size_t>(x * 2)] = 235;
    frame[static_cast<std::size_t>(x * 2 + 1)] = 128;
    frame[static_cast<std::size_t>(12 + x * 2)] = 16;
    frame[static_cast<std::size_t>(12 + x * 2 + 1)] = 128;
  }
  auto decoder = V4L2FrameDecoder::make(yuyv, 4, 2);
  ASSERT_TRUE(decoder);
  auto picture = (*decoder)->decode(frame, 12);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(picture->isValid());
  EXPECT_EQ(picture->width, 4);
  EXPECT_GT(picture->bytes[0], 240);                                              // top: white
  EXPECT_LT(picture->bytes[static_cast<std::size_t>(picture->bytesPerRow)], 15);  // bottom: black
  // A frame shorter than the picture is refused, not read past.
  std::vector<std::uint8_t> shortFrame(10);
  EXPECT_FALSE((*decoder)->decode(shortFrame, 12));
}

TEST(V4L2FrameDecoder, MJPEGFramesAreDecodedAndScaledToTheAgreedSize) {
  const testing::ScratchFolder scratch("mjpeg");
  const std::filesystem::path& folder = scratch.path();
  const auto jpeg = folder / "red.jpg";
  testing::runCommand("ffmpeg -v error -f lavfi -i color=c=red:s=64x48 -frames:v 1 -y " +
                      testing::quoted(jpeg));
  std::ifstream in(jpeg, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(bytes.empty()) << "ffmpeg made no JPEG";
  // A device that sends 64 × 48 after agreeing to 32 × 24: scaled to what was agreed.
  auto decoder = V4L2FrameDecoder::make(mjpeg, 32, 24);
  ASSERT_TRUE(decoder);
  auto picture = (*decoder)->decode(bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 32);
  EXPECT_EQ(picture->height, 24);
  const std::size_t middle = static_cast<std::size_t>(12 * picture->bytesPerRow + 16 * 4);
  EXPECT_LT(picture->bytes[middle + 0], 40);   // blue
  EXPECT_GT(picture->bytes[middle + 2], 200);  // red
  // A torn frame is an error, not a crash.
  const std::vector<std::uint8_t> torn(bytes.begin(), bytes.begin() + 20);
  EXPECT_FALSE((*decoder)->decode(torn));
  EXPECT_FALSE((*decoder)->decode({}));
}

TEST(V4L2FrameDecoder, PicturesOfAnyWidthKeepTheirRightEdge) {
  // 424 is no whole run of 16 pixels for the converter, which then works in padded rows.
  const testing::ScratchFolder scratch("mjpeg-widths");
  const std::filesystem::path& folder = scratch.path();
  const auto jpeg = folder / "edge.jpg";
  testing::runCommand(
      "ffmpeg -v error -f lavfi -i \"color=c=black:s=424x16,drawbox=x=408:y=0:w=16:h=16:"
      "color=white:t=fill\" -frames:v 1 -q:v 1 -y " +
      testing::quoted(jpeg));
  std::ifstream in(jpeg, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(bytes.empty()) << "ffmpeg made no JPEG";
  auto decoder = V4L2FrameDecoder::make(mjpeg, 424, 16);
  ASSERT_TRUE(decoder);
  auto picture = (*decoder)->decode(bytes);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->bytes.size(), 424u * 16 * 4);
  for (int y = 0; y < 16; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * picture->bytesPerRow;
    EXPECT_GT(picture->bytes[row + 423 * 4 + 1], 220) << y;
    EXPECT_LT(picture->bytes[row + 400 * 4 + 1], 30) << y;
  }
}

TEST(V4L2FrameDecoder, RefusesFormatsItCannotRead) {
  auto decoder = V4L2FrameDecoder::make(V4L2_PIX_FMT_H264, 640, 480);
  ASSERT_FALSE(decoder);
  EXPECT_EQ(decoder.error().kind(), CameraError::Kind::formatUnsupported);
}

TEST(V4L2Cameras, AFolderWithoutCapturingNodesHasNoCameras) {
  const testing::ScratchFolder scratch("no-cameras");
  const std::filesystem::path& folder = scratch.path();
  std::ofstream(folder / "video0") << "not a device";
  auto devices = makeV4L2CameraDevices(folder.string());
  EXPECT_TRUE(devices->cameras().empty());
  auto opened = devices->open("usb-1:Camera");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), CameraError::Kind::deviceNotFound);
  // This machine's own cameras (often none) are listed without failing.
  (void)makeV4L2CameraDevices()->cameras();
}

// The streaming loop against a fake driver: what the camera negotiates, maps, dequeues and queues
// again, and how it ends.
class V4L2CameraStreamTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;
  // Long enough for any machine to run the camera's thread, however busy.
  static constexpr int kWaitMilliseconds = 30'000;

  void SetUp() override {
    folder_ = scratch_.emplace("fake-v4l2").path();
    std::ofstream(folder_ / "video0") << "";
  }

  std::unique_ptr<Camera> openCamera() {
    auto devices = makeV4L2CameraDevices(folder_.string(), device_);
    const auto cameras = devices->cameras();
    EXPECT_EQ(cameras, (std::vector<CameraDeviceInfo>{{"fake:usb-1:Fake Camera", "Fake Camera"}}));
    auto camera = devices->open("fake:usb-1:Fake Camera");
    EXPECT_TRUE(camera);
    return camera ? std::move(*camera) : nullptr;
  }

  std::expected<CameraFormat, CameraError> start(Camera& camera, CameraRequest request) {
    return camera.start(
        request,
        [this](const CameraFrame& frame) {
          std::lock_guard lock(mutex_);
          frames_.push_back(frame);
          changed_.notify_all();
        },
        [this](const CameraError& error) {
          std::lock_guard lock(mutex_);
          ends_.push_back(error);
          changed_.notify_all();
        });
  }

  bool waitFor(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMilliseconds), done);
  }

  // A YUYV picture of one grey level.
  static std::vector<std::uint8_t> yuyvFrame(std::uint8_t luma) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kWidth * kHeight * 2));
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      bytes[i] = luma;
      bytes[i + 1] = 128;
    }
    return bytes;
  }

  std::optional<testing::ScratchFolder> scratch_;
  std::filesystem::path folder_;
  FakeV4L2Device device_{{{V4L2_PIX_FMT_YUYV, 32, 24, 30},
                          {V4L2_PIX_FMT_YUYV, kWidth, kHeight, 15},
                          {V4L2_PIX_FMT_YUYV, kWidth, kHeight, 30}}};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CameraFrame> frames_;
  std::vector<CameraError> ends_;
};

TEST_F(V4L2CameraStreamTest, NegotiatesTheFormatMapsAndQueuesEveryBufferAndReleasesThemAtStop) {
  auto camera = openCamera();
  ASSERT_TRUE(camera);
  const auto format = start(*camera, {kWidth, kHeight, 30});
  ASSERT_TRUE(format) << format.error().message();
  EXPECT_EQ(*format, (CameraFormat{kWidth, kHeight, 30}));
  ASSERT_TRUE(device_.format());
  EXPECT_EQ(device_.format()->pixelformat, V4L2_PIX_FMT_YUYV);
  EXPECT_EQ(device_.format()->width, static_cast<std::uint32_t>(kWidth));
  ASSERT_TRUE(device_.frameInterval());
  EXPECT_EQ(device_.frameInterval()->denominator / device_.frameInterval()->numerator, 30u);
  EXPECT_TRUE(device_.isStreaming());
  EXPECT_EQ(device_.bufferCount(), 4u);
  EXPECT_EQ(device_.mappedBuffers(), 4u);
  EXPECT_EQ(device_.queuedBuffers(), 4u);

  camera->stop();
  EXPECT_FALSE(device_.isStreaming());
  EXPECT_EQ(device_.mappedBuffers(), 0u);
  EXPECT_FALSE(device_.isOpen());
  EXPECT_TRUE(ends_.empty());
  // A stopped camera starts again.
  ASSERT_TRUE(start(*camera, {kWidth, kHeight, 30}));
  camera->stop();
}

TEST_F(V4L2CameraStreamTest, TheWidestViewZoomsOutAndCentresPanAndTiltWhereOffered) {
  device_.offerControl(V4L2_CID_ZOOM_ABSOLUTE, 100, 500, 100, 400);
  device_.offerControl(V4L2_CID_TILT_ABSOLUTE, -3600, 3600, 0, 1800);
  auto camera = openCamera();
  ASSERT_TRUE(camera);
  // Asked before the start: applied when the node opens. Pan is not offered and not asked for.
  camera->useWidestView();
  ASSERT_TRUE(start(*camera, {kWidth, kHeight, 30}));
  EXPECT_EQ(device_.control(V4L2_CID_ZOOM_ABSOLUTE), 100);
  EXPECT_EQ(device_.control(V4L2_CID_TILT_ABSOLUTE), 0);
  EXPECT_EQ(device_.control(V4L2_CID_PAN_ABSOLUTE), std::nullopt);
  camera->stop();
  // Asked while streaming: at once.
  auto other = openCamera();
  ASSERT_TRUE(start(*other, {kWidth, kHeight, 30}));
  device_.offerControl(V4L2_CID_PAN_ABSOLUTE, -3600, 3600, 0, 900);
  other->useWidestView();
  EXPECT_EQ(device_.control(V4L2_CID_PAN_ABSOLUTE), 0);
  other->stop();
}

TEST_F(V4L2CameraStreamTest, ADeviceWithOnlyUnreadableFormatsIsRefusedAndLeftClosed) {
  // Only formats the camera cannot read: refused, and nothing is left open.
  FakeV4L2Device h264({{V4L2_PIX_FMT_H264, 1280, 720, 30}});
  auto unreadable = makeV4L2CameraDevices(folder_.string(), h264)->open("fake:usb-1:Fake Camera");
  ASSERT_TRUE(unreadable);
  const auto refused = (*unreadable)->start({}, [](const CameraFrame&) {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), CameraError::Kind::formatUnsupported);
  EXPECT_FALSE(h264.isOpen());
}

TEST_F(V4L2CameraStreamTest, EachDequeuedFrameIsDecodedStampedAndItsBufferQueuedAgain) {
  auto camera = openCamera();
  ASSERT_TRUE(camera);
  ASSERT_TRUE(start(*camera, {kWidth, kHeight, 30}));

  // More frames than buffers: each buffer goes round again once its frame has been read.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(device_.waitForQueued(1, kWaitMilliseconds));
    ASSERT_TRUE(device_.deliver(yuyvFrame(static_cast<std::uint8_t>(i % 2 ? 235 : 16)), {100 + i, 250'000}));
    ASSERT_TRUE(waitFor([&] { return frames_.size() == static_cast<std::size_t>(i + 1); }));
  }
  ASSERT_TRUE(device_.waitForQueued(4, kWaitMilliseconds));
  {
    std::lock_guard lock(mutex_);
    ASSERT_EQ(frames_.size(), 10u);
    EXPECT_DOUBLE_EQ(frames_[3].hostTime, 103.25);  // the driver's monotonic time, the host clock
    ASSERT_TRUE(frames_[3].image);
    EXPECT_EQ(frames_[3].image->width, kWidth);
    EXPECT_EQ(frames_[3].image->height, kHeight);
    EXPECT_GT(frames_[3].image->bytes[0], 240);  // white
    EXPECT_LT(frames_[4].image->bytes[0], 15);   // black
  }

  // A frame the driver marks as broken is not handed on, but its buffer goes back.
  ASSERT_TRUE(device_.deliver(yuyvFrame(16), {200, 0}, V4L2_BUF_FLAG_ERROR));
  ASSERT_TRUE(device_.waitForQueued(4, kWaitMilliseconds));
  camera->stop();
  std::lock_guard lock(mutex_);
  EXPECT_EQ(frames_.size(), 10u);
  EXPECT_TRUE(ends_.empty());
}

TEST_F(V4L2CameraStreamTest, ADequeueThatFindsNothingReadyIsWaitedOut) {
  auto camera = openCamera();
  ASSERT_TRUE(camera);
  ASSERT_TRUE(start(*camera, {kWidth, kHeight, 30}));
  device_.failNextDequeue(EAGAIN);
  ASSERT_TRUE(device_.deliver(yuyvFrame(16), {1, 0}));
  ASSERT_TRUE(waitFor([&] { return !frames_.empty(); }));
  camera->stop();
  EXPECT_TRUE(ends_.empty());
}

TEST_F(V4L2CameraStreamTest, ADeviceUnpluggedMidStreamEndsTheCameraAsLostOnce) {
  for (const bool whileDequeuing : {true, false}) {
    SCOPED_TRACE(whileDequeuing ? "ENODEV from the dequeue" : "an error from poll");
    frames_.clear();
    ends_.clear();
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(start(*camera, {kWidth, kHeight, 30}));
    ASSERT_TRUE(device_.deliver(yuyvFrame(16), {1, 0}));
    ASSERT_TRUE(waitFor([&] { return frames_.size() == 1; }));

    if (whileDequeuing) {
      // The frame is ready, but the device is gone by the time it is asked for.
      device_.failNextDequeue(ENODEV);
      ASSERT_TRUE(device_.waitForQueued(4, kWaitMilliseconds));
      ASSERT_TRUE(device_.deliver(yuyvFrame(16), {2, 0}));
    } else {
      device_.unplug();
    }
    ASSERT_TRUE(waitFor([&] { return !ends_.empty(); }));
    camera->stop();
    std::lock_guard lock(mutex_);
    EXPECT_EQ(ends_, std::vector<CameraError>{CameraError(CameraError::Kind::deviceLost)});
    EXPECT_EQ(frames_.size(), 1u);
    EXPECT_FALSE(device_.isOpen());
    EXPECT_EQ(device_.mappedBuffers(), 0u);
  }
}

}  // namespace
}  // namespace vx
