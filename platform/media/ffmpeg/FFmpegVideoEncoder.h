#pragma once
// Turns BGRA or planar pictures into H.264, HEVC or ProRes 422 packets: H.264 High on VAAPI when it
// opens, else libx264; HEVC Main on the hardware encoder when one opens, else libx265, both 4:2:0;
// prores_ks 4:2:2 10-bit. BT.709 colour
// in limited range; frames reordered only when the settings allow it.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/EncoderSettings.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/PlanarPicture.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx::ffmpeg {

class EncoderCalls;
struct HardwareProbe;

class FFmpegVideoEncoder {
 public:
  // Ticks per second of the encoder's times.
  static constexpr int kTimeScale = 90'000;

  // `globalHeader`: the container wants the parameter sets out of band (MOV does).
  static std::expected<std::unique_ptr<FFmpegVideoEncoder>, MediaError> open(const VideoSettings& settings,
                                                                             bool globalHeader);
  // The same through `calls`, trying the hardware encoder `hardware` names first; when it does not
  // open, the software encoder is opened instead.
  static std::expected<std::unique_ptr<FFmpegVideoEncoder>, MediaError> open(const VideoSettings& settings,
                                                                             bool globalHeader,
                                                                             EncoderCalls& calls,
                                                                             const HardwareProbe& hardware);

  const AVCodecContext& context() const { return *context_; }
  const VideoEncoderChoice& choice() const { return choice_; }

  // Encodes `image` (scaled when its size differs) at `pts` ticks; packets go to `sink`. The same
  // picture again (a still screen's repeat) is not converted again: the encoder keeps the last one.
  std::expected<void, MediaError> encode(std::shared_ptr<const PixelBuffer> image, std::int64_t pts,
                                         const PacketSink& sink);
  // Encodes a picture that is already in the encoder's memory format and size, without a copy: the
  // frame holds `picture` until the encoder lets go of it. A picture in another layout is refused.
  std::expected<void, MediaError> encode(std::shared_ptr<const PlanarPicture> picture, std::int64_t pts,
                                         const PacketSink& sink);
  // The planar layout encode() takes without converting; none for a hardware encoder.
  std::optional<PlanarPicture::Format> planarFormat() const;
  // Drains the encoder.
  std::expected<void, MediaError> flush(const PacketSink& sink);

 private:
  std::expected<void, MediaError> send(AVFrame* frame, const PacketSink& sink);
  std::expected<void, MediaError> sendInMemory(AVFrame* frame, std::int64_t pts, const PacketSink& sink);

  CodecContextPtr context_;
  VideoEncoderChoice choice_;
  AVPixelFormat memoryFormat_ = AV_PIX_FMT_YUV420P;
  BufferPtr hardwareFrames_;
  FramePtr frame_;
  FramePtr hardwareFrame_;
  PacketPtr packet_;
  SwsPtr scaler_;
  int scalerWidth_ = 0, scalerHeight_ = 0;
  // The picture `frame_` holds converted; kept so that no pool hands its memory out again meanwhile.
  std::shared_ptr<const PixelBuffer> converted_;
};

}  // namespace vx::ffmpeg
