#include "platform/media/ffmpeg/FFmpegHardware.h"

#include "platform/media/MovieWriter.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

#include <dlfcn.h>

extern "C" {
#include <libavutil/hwcontext.h>
}

namespace vx::ffmpeg {

namespace {

constexpr int kProbeWidth = 640;
constexpr int kProbeHeight = 480;

bool opensNVENC() {
  const AVCodec* codec = avcodec_find_encoder_by_name("hevc_nvenc");
  if (!codec) return false;
  // Without the driver's library there is no NVIDIA GPU to ask (and FFmpeg would log the failure).
  void* driver = dlopen("libcuda.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!driver) return false;
  dlclose(driver);
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return false;
  context->width = kProbeWidth;
  context->height = kProbeHeight;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = {1, 30};
  return avcodec_open2(context.get(), codec, nullptr) == 0;
}

bool opensVAAPI() {
  const AVCodec* codec = avcodec_find_encoder_by_name("hevc_vaapi");
  if (!codec) return false;
  AVBufferRef* device = nullptr;
  if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0) return false;
  BufferPtr deviceRef(device);
  BufferPtr frames(av_hwframe_ctx_alloc(device));
  if (!frames) return false;
  auto* framesContext = reinterpret_cast<AVHWFramesContext*>(frames->data);
  framesContext->format = AV_PIX_FMT_VAAPI;
  framesContext->sw_format = AV_PIX_FMT_NV12;
  framesContext->width = kProbeWidth;
  framesContext->height = kProbeHeight;
  framesContext->initial_pool_size = 4;
  if (av_hwframe_ctx_init(frames.get()) < 0) return false;
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return false;
  context->width = kProbeWidth;
  context->height = kProbeHeight;
  context->pix_fmt = AV_PIX_FMT_VAAPI;
  context->time_base = {1, 30};
  context->hw_frames_ctx = av_buffer_ref(frames.get());
  return avcodec_open2(context.get(), codec, nullptr) == 0;
}

}  // namespace

const std::optional<std::string>& hardwareHEVCEncoder() {
  static const std::optional<std::string> found = []() -> std::optional<std::string> {
    quietLogging();
    if (opensVAAPI()) return "hevc_vaapi";
    if (opensNVENC()) return "hevc_nvenc";
    return std::nullopt;
  }();
  return found;
}

bool isVAAPIEncoder(const std::string& name) { return name == "hevc_vaapi"; }

}  // namespace vx::ffmpeg

namespace vx {

bool hasHardwareHEVCEncoder() { return ffmpeg::hardwareHEVCEncoder().has_value(); }

}  // namespace vx
