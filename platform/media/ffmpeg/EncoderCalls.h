#pragma once
// The calls through which a hardware encoder is found and opened: FFmpeg's own, or a fake
// machine's in tests, so that the choice of encoder and the fall-back to the software one run
// against a machine with or without the device.

#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx::ffmpeg {

class EncoderCalls {
 public:
  virtual ~EncoderCalls() = default;

  // avcodec_find_encoder_by_name: none when this build of the libraries lacks it.
  virtual const AVCodec* findEncoder(const char* name) = 0;
  // Whether NVIDIA's driver library loads; without it there is no NVIDIA GPU to ask.
  virtual bool hasCUDADriver() = 0;
  // av_hwdevice_ctx_create on VAAPI's default device: 0 or an AVERROR.
  virtual int createVAAPIDevice(BufferPtr& device) = 0;
  // av_hwframe_ctx_alloc and av_hwframe_ctx_init: a pool of NV12 surfaces of that size on
  // `device`: 0 or an AVERROR.
  virtual int makeVAAPISurfaces(AVBufferRef* device, int width, int height, int poolSize,
                                BufferPtr& surfaces) = 0;
  // avcodec_open2.
  virtual int openEncoder(AVCodecContext& context, const AVCodec& codec, AVDictionary** options) = 0;
};

// FFmpeg's calls.
EncoderCalls& ffmpegEncoderCalls();

}  // namespace vx::ffmpeg
