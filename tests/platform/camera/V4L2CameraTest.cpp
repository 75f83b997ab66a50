#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/camera/v4l2/V4L2FormatChoice.h"
#include "platform/camera/v4l2/V4L2FrameDecoder.h"
#include "support/MovieProbe.h"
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
  const auto folder = testing::makeTestFolder("mjpeg");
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

TEST(V4L2FrameDecoder, RefusesFormatsItCannotRead) {
  auto decoder = V4L2FrameDecoder::make(V4L2_PIX_FMT_H264, 640, 480);
  ASSERT_FALSE(decoder);
  EXPECT_EQ(decoder.error().kind(), CameraError::Kind::formatUnsupported);
}

TEST(V4L2Cameras, AFolderWithoutCapturingNodesHasNoCameras) {
  const auto folder = testing::makeTestFolder("no-cameras");
  std::ofstream(folder / "video0") << "not a device";
  auto devices = makeV4L2CameraDevices(folder.string());
  EXPECT_TRUE(devices->cameras().empty());
  auto opened = devices->open("usb-1:Camera");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), CameraError::Kind::deviceNotFound);
  // This machine's own cameras (often none) are listed without failing.
  (void)makeV4L2CameraDevices()->cameras();
}

}  // namespace
}  // namespace vx
