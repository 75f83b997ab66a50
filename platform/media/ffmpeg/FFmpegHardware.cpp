#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/media/ffmpeg/FFmpegHardware.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include "platform/media/MovieWriter.h"
#include "platform/media/ffmpeg/EncoderCalls.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

namespace vx::ffmpeg {

namespace {

constexpr int kProbeWidth = 640;
constexpr int kProbeHeight = 480;
constexpr int kProbeSurfaces = 4;

class FFmpegEncoderCalls final : public EncoderCalls {
 public:
  const AVCodec* findEncoder(const char* name) override { return avcodec_find_encoder_by_name(name); }

  bool hasCUDADriver() override {
    void* driver = dlopen("libcuda.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!driver) return false;
    dlclose(driver);
    return true;
  }

  int createVAAPIDevice(BufferPtr& device) override {
    AVBufferRef* made = nullptr;
    const int rc = av_hwdevice_ctx_create(&made, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    device.reset(made);
    return rc;
  }

  int makeVAAPISurfaces(AVBufferRef* device, int width, int height, int poolSize,
                        BufferPtr& surfaces) override {
    BufferPtr frames(av_hwframe_ctx_alloc(device));
    if (!frames) return AVERROR(ENOMEM);
    auto* context = reinterpret_cast<AVHWFramesContext*>(frames->data);
    context->format = AV_PIX_FMT_VAAPI;
    context->sw_format = AV_PIX_FMT_NV12;
    context->width = width;
    context->height = height;
    context->initial_pool_size = poolSize;
    if (const int rc = av_hwframe_ctx_init(frames.get()); rc < 0) return rc;
    surfaces = std::move(frames);
    return 0;
  }

  int openEncoder(AVCodecContext& context, const AVCodec& codec, AVDictionary** options) override {
    return avcodec_open2(&context, &codec, options);
  }
};

// Opens `name` on VAAPI surfaces of the probe's size; why it did not, or nothing when it did.
std::optional<std::string> vaapiFailure(const char* name, EncoderCalls& calls) {
  const AVCodec* codec = calls.findEncoder(name);
  if (!codec) return fmt::format("this FFmpeg has no {} encoder", name);
  BufferPtr device;
  if (const int rc = calls.createVAAPIDevice(device); rc < 0)
    return fmt::format("no VAAPI device ({})", errorText(rc));
  BufferPtr surfaces;
  if (const int rc =
          calls.makeVAAPISurfaces(device.get(), kProbeWidth, kProbeHeight, kProbeSurfaces, surfaces);
      rc < 0)
    return fmt::format("no VAAPI surfaces ({})", errorText(rc));
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return std::string("out of memory");
  context->width = kProbeWidth;
  context->height = kProbeHeight;
  context->pix_fmt = AV_PIX_FMT_VAAPI;
  context->time_base = {1, 30};
  if (surfaces) context->hw_frames_ctx = av_buffer_ref(surfaces.get());
  if (const int rc = calls.openEncoder(*context, *codec, nullptr); rc < 0)
    return fmt::format("{} did not open ({})", name, errorText(rc));
  return std::nullopt;
}

std::optional<std::string> nvencFailure(const char* name, EncoderCalls& calls) {
  const AVCodec* codec = calls.findEncoder(name);
  if (!codec) return fmt::format("this FFmpeg has no {} encoder", name);
  // Without the driver FFmpeg would only log its own failure to load it.
  if (!calls.hasCUDADriver()) return std::string("no NVIDIA driver");
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return std::string("out of memory");
  context->width = kProbeWidth;
  context->height = kProbeHeight;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = {1, 30};
  if (const int rc = calls.openEncoder(*context, *codec, nullptr); rc < 0)
    return fmt::format("{} did not open ({})", name, errorText(rc));
  return std::nullopt;
}

}  // namespace

EncoderCalls& ffmpegEncoderCalls() {
  static FFmpegEncoderCalls calls;
  return calls;
}

HardwareProbe probeHardwareEncoder(VideoCodec codec, EncoderCalls& calls) {
  if (codec == VideoCodec::proRes422) return {};
  const bool hevc = codec == VideoCodec::hevc;
  const char* vaapi = hevc ? "hevc_vaapi" : "h264_vaapi";
  const auto vaapiFailed = vaapiFailure(vaapi, calls);
  if (!vaapiFailed) return {vaapi, ""};
  std::string passedOver = fmt::format("{}: {}", vaapi, *vaapiFailed);
  if (hevc) {
    const auto nvencFailed = nvencFailure("hevc_nvenc", calls);
    if (!nvencFailed) return {"hevc_nvenc", ""};
    passedOver += fmt::format("; hevc_nvenc: {}", *nvencFailed);
  }
  return {std::nullopt, passedOver};
}

const HardwareProbe& hardwareEncoder(VideoCodec codec) {
  const auto probe = [](VideoCodec c) {
    const QuietProbe quiet;
    return probeHardwareEncoder(c, ffmpegEncoderCalls());
  };
  switch (codec) {
    case VideoCodec::h264: {
      static const HardwareProbe h264 = probe(VideoCodec::h264);
      return h264;
    }
    case VideoCodec::hevc: {
      static const HardwareProbe hevc = probe(VideoCodec::hevc);
      return hevc;
    }
    case VideoCodec::proRes422:
      break;
  }
  static const HardwareProbe none;
  return none;
}

bool isVAAPIEncoder(const std::string& name) { return name.ends_with("_vaapi"); }

}  // namespace vx::ffmpeg

namespace vx {

bool ffmpeg::hasHardwareHEVC() { return hardwareEncoder(VideoCodec::hevc).encoder.has_value(); }

}  // namespace vx
