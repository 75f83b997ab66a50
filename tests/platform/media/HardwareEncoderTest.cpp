// The choice of a hardware encoder and the fall-back to the software one, against a fake machine
// at the level of the FFmpeg calls, and on this machine through FFmpeg itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/MediaLogging.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/ffmpeg/EncoderCalls.h"
#include "platform/media/ffmpeg/FFmpegHardware.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"
#include "platform/media/ffmpeg/FFmpegVideoEncoder.h"
#include "support/SyntheticMedia.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
}

namespace vx::HardwareEncoderTests {
namespace {

namespace fs = std::filesystem;
using ffmpeg::EncoderCalls;
using ffmpeg::FFmpegVideoEncoder;
using ffmpeg::HardwareProbe;

bool isHardwareName(const std::string& name) { return name.ends_with("_vaapi") || name.ends_with("_nvenc"); }

// A machine whose VAAPI device, surfaces and hardware encoders answer as told; software encoders
// open for real.
class FakeMachine final : public EncoderCalls {
 public:
  std::set<std::string> missingEncoders;
  bool cudaDriver = false;
  int deviceResult = AVERROR(ENOENT);
  int surfacesResult = 0;
  // Hardware encoders that open; the others answer "Function not implemented".
  std::set<std::string> hardwareThatOpens;
  // Wider pictures are refused by every hardware encoder.
  int hardwareMaxWidth = 1 << 20;

  int devicesAsked = 0;
  // "name@width" for each encoder opened, in turn.
  std::vector<std::string> opens;

  const AVCodec* findEncoder(const char* name) override {
    if (missingEncoders.contains(name)) return nullptr;
    return ffmpeg::ffmpegEncoderCalls().findEncoder(name);
  }
  bool hasCUDADriver() override { return cudaDriver; }
  int createVAAPIDevice(ffmpeg::BufferPtr&) override {
    ++devicesAsked;
    return deviceResult;
  }
  int makeVAAPISurfaces(AVBufferRef*, int, int, int, ffmpeg::BufferPtr&) override { return surfacesResult; }
  int openEncoder(AVCodecContext& context, const AVCodec& codec, AVDictionary** options) override {
    const std::string name = codec.name;
    opens.push_back(name + "@" + std::to_string(context.width));
    if (!isHardwareName(name)) return ffmpeg::ffmpegEncoderCalls().openEncoder(context, codec, options);
    if (context.width > hardwareMaxWidth) return AVERROR(EINVAL);
    return hardwareThatOpens.contains(name) ? 0 : AVERROR(ENOSYS);
  }
};

VideoSettings video(VideoCodec codec, int width, int height) {
  VideoSettings s;
  s.codec = codec;
  s.width = width;
  s.height = height;
  s.compression = {4'000'000, 30,
                   codec == VideoCodec::h264 ? VideoProfile::h264High : VideoProfile::hevcMain};
  s.expectedFrameRate = 30;
  return s;
}

// Encodes two grey frames and drains the encoder: how many packets came out.
int packetsOf(FFmpegVideoEncoder& encoder, int width, int height) {
  int packets = 0;
  const ffmpeg::PacketSink sink = [&](AVPacket&) -> std::expected<void, MediaError> {
    ++packets;
    return {};
  };
  for (int i = 0; i < 2; ++i) {
    const auto frame = testing::greyFrame(width, height, 90 + i * 40, i);
    EXPECT_TRUE(encoder.encode(frame, i * 3000, sink));
  }
  EXPECT_TRUE(encoder.flush(sink));
  return packets;
}

struct ProbeCase {
  const char* what;
  VideoCodec codec;
  void (*machine)(FakeMachine&);
  std::optional<std::string> encoder;
  // Parts of the reason a hardware encoder was passed over, in order.
  std::vector<std::string> reasons;
};

TEST(HardwareEncoderProbe, FindsTheEncoderThatOpensAndSaysWhyOthersWerePassedOver) {
  const ProbeCase cases[] = {
      {"no VAAPI device",
       VideoCodec::h264,
       [](FakeMachine&) {},
       std::nullopt,
       {"h264_vaapi: no VAAPI device (No such file or directory)"}},
      {"device without surfaces",
       VideoCodec::h264,
       [](FakeMachine& m) {
         m.deviceResult = 0;
         m.surfacesResult = AVERROR(ENOMEM);
       },
       std::nullopt,
       {"h264_vaapi: no VAAPI surfaces"}},
      {"device whose driver has no H.264 encoding",
       VideoCodec::h264,
       [](FakeMachine& m) { m.deviceResult = 0; },
       std::nullopt,
       {"h264_vaapi did not open (Function not implemented)"}},
      {"VAAPI H.264 opens",
       VideoCodec::h264,
       [](FakeMachine& m) {
         m.deviceResult = 0;
         m.hardwareThatOpens = {"h264_vaapi"};
       },
       "h264_vaapi",
       {}},
      {"H.264 is never given to NVENC",
       VideoCodec::h264,
       [](FakeMachine& m) {
         m.cudaDriver = true;
         m.hardwareThatOpens = {"h264_nvenc", "hevc_nvenc"};
       },
       std::nullopt,
       {"no VAAPI device"}},
      {"HEVC on VAAPI",
       VideoCodec::hevc,
       [](FakeMachine& m) {
         m.deviceResult = 0;
         m.hardwareThatOpens = {"hevc_vaapi", "hevc_nvenc"};
       },
       "hevc_vaapi",
       {}},
      {"HEVC on NVENC when VAAPI has no device",
       VideoCodec::hevc,
       [](FakeMachine& m) {
         m.cudaDriver = true;
         m.hardwareThatOpens = {"hevc_nvenc"};
       },
       "hevc_nvenc",
       {}},
      {"HEVC with neither",
       VideoCodec::hevc,
       [](FakeMachine&) {},
       std::nullopt,
       {"hevc_vaapi: no VAAPI device", "hevc_nvenc: no NVIDIA driver"}},
      {"ProRes has no hardware encoder",
       VideoCodec::proRes422,
       [](FakeMachine& m) {
         m.deviceResult = 0;
         m.hardwareThatOpens = {"h264_vaapi", "hevc_vaapi"};
       },
       std::nullopt,
       {}},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine;
    c.machine(machine);
    const HardwareProbe probe = ffmpeg::probeHardwareEncoder(c.codec, machine);
    EXPECT_EQ(probe.encoder, c.encoder);
    std::size_t at = 0;
    for (const std::string& reason : c.reasons) {
      at = probe.passedOver.find(reason, at);
      ASSERT_NE(at, std::string::npos) << probe.passedOver;
    }
    if (c.reasons.empty()) {
      EXPECT_EQ(probe.passedOver, "");
    }
  }
}

TEST(HardwareEncoderProbe, AnFFmpegWithoutTheEncoderNeverOpensADevice) {
  FakeMachine machine;
  machine.deviceResult = 0;
  machine.missingEncoders = {"h264_vaapi"};
  const HardwareProbe probe = ffmpeg::probeHardwareEncoder(VideoCodec::h264, machine);
  EXPECT_EQ(probe.encoder, std::nullopt);
  EXPECT_EQ(probe.passedOver, "h264_vaapi: this FFmpeg has no h264_vaapi encoder");
  EXPECT_EQ(machine.devicesAsked, 0);
  ffmpeg::probeHardwareEncoder(VideoCodec::proRes422, machine);
  EXPECT_EQ(machine.devicesAsked, 0);
}

TEST(HardwareEncoderOpen, WithoutADeviceH264IsLibx264AndSaysWhy) {
  FakeMachine machine;
  const HardwareProbe probe = ffmpeg::probeHardwareEncoder(VideoCodec::h264, machine);
  auto encoder = FFmpegVideoEncoder::open(video(VideoCodec::h264, 64, 48), false, machine, probe);
  ASSERT_TRUE(encoder) << encoder.error().message();
  EXPECT_EQ(
      (*encoder)->choice(),
      (VideoEncoderChoice{"libx264", false, "h264_vaapi: no VAAPI device (No such file or directory)"}));
  EXPECT_EQ((*encoder)->planarFormat(), PlanarPicture::Format::yuv420p8);
  EXPECT_GT(packetsOf(**encoder, 64, 48), 0);
}

// The probe's small picture opened, the export's size does not (or its surfaces run out): the
// software encoder takes over and encodes as if the hardware had never been tried.
TEST(HardwareEncoderOpen, AHardwareEncoderThatFailsMidOpenFallsBackCleanly) {
  struct Case {
    const char* what;
    void (*afterProbe)(FakeMachine&);
    std::string reason;
  } cases[] = {
      {"refuses the size", [](FakeMachine& m) { m.hardwareMaxWidth = 640; },
       "h264_vaapi: the h264_vaapi encoder refused 1280x720 (Invalid argument)"},
      {"no surfaces for the size", [](FakeMachine& m) { m.surfacesResult = AVERROR(ENOMEM); },
       "h264_vaapi: no VAAPI surfaces (Cannot allocate memory)"},
      {"device gone", [](FakeMachine& m) { m.deviceResult = AVERROR(ENODEV); },
       "h264_vaapi: no VAAPI device (No such device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine;
    machine.deviceResult = 0;
    machine.hardwareThatOpens = {"h264_vaapi"};
    const HardwareProbe probe = ffmpeg::probeHardwareEncoder(VideoCodec::h264, machine);
    ASSERT_EQ(probe.encoder, "h264_vaapi");
    c.afterProbe(machine);
    machine.opens.clear();
    auto encoder = FFmpegVideoEncoder::open(video(VideoCodec::h264, 1280, 720), false, machine, probe);
    ASSERT_TRUE(encoder) << encoder.error().message();
    EXPECT_EQ((*encoder)->choice(), (VideoEncoderChoice{"libx264", false, c.reason}));
    EXPECT_EQ(machine.opens.back(), "libx264@1280");
    // In memory, as libx264 takes it: no NV12 frame left over from the hardware attempt.
    EXPECT_EQ((*encoder)->planarFormat(), PlanarPicture::Format::yuv420p8);
    EXPECT_EQ((*encoder)->context().pix_fmt, AV_PIX_FMT_YUV420P);
    EXPECT_GT(packetsOf(**encoder, 1280, 720), 0);
  }
}

TEST(HardwareEncoderOpen, AVAAPIEncoderThatOpensTakesPicturesOnlyAsBGRA) {
  FakeMachine machine;
  machine.deviceResult = 0;
  machine.hardwareThatOpens = {"h264_vaapi"};
  const HardwareProbe probe = ffmpeg::probeHardwareEncoder(VideoCodec::h264, machine);
  auto encoder = FFmpegVideoEncoder::open(video(VideoCodec::h264, 1280, 720), false, machine, probe);
  ASSERT_TRUE(encoder) << encoder.error().message();
  EXPECT_EQ((*encoder)->choice(), (VideoEncoderChoice{"h264_vaapi", true, ""}));
  EXPECT_EQ((*encoder)->planarFormat(), std::nullopt);
  EXPECT_EQ(machine.opens.back(), "h264_vaapi@1280");
}

// This machine through FFmpeg: a movie's H.264 runs on the encoder the probe found, or on libx264
// with the probe's reason.
TEST(HardwareEncoderOnThisMachine, AMovieWritersH264EncoderFollowsTheProbe) {
  const fs::path folder = testing::makeTestFolder("hardware-encoder");
  {
    auto writer = makeMovieWriter(folder / "h264.mov");
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->addVideoInput(video(VideoCodec::h264, 320, 240)));
    EXPECT_EQ((*writer)->videoEncoder(), std::nullopt);
    ASSERT_TRUE((*writer)->startWriting());
    const HardwareProbe& probe = ffmpeg::hardwareEncoder(VideoCodec::h264);
    const auto choice = (*writer)->videoEncoder();
    ASSERT_TRUE(choice);
    if (probe.encoder) {
      EXPECT_EQ(choice->name, *probe.encoder);
    } else {
      EXPECT_EQ(*choice, (VideoEncoderChoice{"libx264", false, probe.passedOver}));
      EXPECT_TRUE(probe.passedOver.starts_with("h264_vaapi: ")) << probe.passedOver;
    }
  }
  fs::remove_all(folder);
}

// What FFmpeg says while the hardware is probed (here: no VAAPI display, told as an error) stays off
// standard error; an error of another thread meanwhile, and any after the probe, still shows.
TEST(HardwareEncoderProbe, FFmpegsMessagesDuringTheProbeAreHeldBackAndOthersShow) {
  if (std::getenv(kFFmpegLogVariable)) GTEST_SKIP() << "FFmpeg's messages were asked for";
  ffmpeg::quietLogging();
  ::testing::internal::CaptureStderr();
  {
    const ffmpeg::QuietProbe quiet;
    AVBufferRef* device = nullptr;
    av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    av_buffer_unref(&device);
    av_log(nullptr, AV_LOG_ERROR, "held back\n");
    std::thread([] { av_log(nullptr, AV_LOG_ERROR, "another thread's error\n"); }).join();
  }
  av_log(nullptr, AV_LOG_ERROR, "after the probe\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "another thread's error\nafter the probe\n");
}

}  // namespace
}  // namespace vx::HardwareEncoderTests
