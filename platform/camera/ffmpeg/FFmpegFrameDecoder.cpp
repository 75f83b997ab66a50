#include "platform/camera/ffmpeg/FrameDecoderModule.h"

#include <linux/videodev2.h>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "platform/media/FFmpegOwnership.h"
#include "platform/media/FFmpegPixels.h"
#include "platform/module/Modules.h"

namespace vx {

namespace {

using ffmpeg::CodecContextPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;
using ffmpeg::SwsPtr;

CameraError broken(const char* what) { return CameraError(CameraError::Kind::streamFailed, what); }

struct FFmpegFrameDecoder final : V4L2FrameDecoder::State {
  std::expected<PixelBuffer, CameraError> decode(std::span<const std::uint8_t> bytes, int bytesPerLine) override;

  std::uint32_t pixelFormat = 0;
  int width = 0, height = 0;
  CodecContextPtr codec;
  FramePtr frame;
  PacketPtr packet;
  SwsPtr scaler;
  AVPixelFormat scalerFormat = AV_PIX_FMT_NONE;
  int scalerWidth = 0, scalerHeight = 0;
  // Rows padded for the converter, for pictures whose own rows are too narrow for it.
  std::vector<std::uint8_t> converted;

  // From `w` × `h` in `from` to the agreed size in BGRA.
  SwsContext* scalerFor(AVPixelFormat from, int w, int h) {
    if (!scaler || scalerFormat != from || scalerWidth != w || scalerHeight != h) {
      scaler.reset(sws_getContext(w, h, from, width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr));
      scalerFormat = from;
      scalerWidth = w;
      scalerHeight = h;
    }
    return scaler.get();
  }
};

std::expected<std::unique_ptr<V4L2FrameDecoder::State>, CameraError> makeDecoder(std::uint32_t pixelFormat,
                                                                                 int width, int height) {
  if (width <= 0 || height <= 0)
    return std::unexpected(CameraError(CameraError::Kind::formatUnsupported, "empty picture"));
  auto state = std::make_unique<FFmpegFrameDecoder>();
  state->pixelFormat = pixelFormat;
  state->width = width;
  state->height = height;
  if (pixelFormat == V4L2_PIX_FMT_MJPEG) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (!codec) return std::unexpected(CameraError(CameraError::Kind::formatUnsupported, "no MJPEG decoder"));
    state->codec.reset(avcodec_alloc_context3(codec));
    if (!state->codec || avcodec_open2(state->codec.get(), codec, nullptr) < 0) {
      return std::unexpected(CameraError(CameraError::Kind::formatUnsupported, "no MJPEG decoder"));
    }
    state->frame.reset(av_frame_alloc());
    state->packet.reset(av_packet_alloc());
  } else if (pixelFormat != V4L2_PIX_FMT_YUYV) {
    return std::unexpected(CameraError(CameraError::Kind::formatUnsupported));
  }
  return state;
}

std::expected<PixelBuffer, CameraError> FFmpegFrameDecoder::decode(std::span<const std::uint8_t> bytes,
                                                                   int bytesPerLine) {
  FFmpegFrameDecoder& s = *this;
  PixelBuffer picture = PixelBuffer::make(s.width, s.height);
  const auto scale = [&](SwsContext* scaler, const std::uint8_t* const in[], const int inStride[], int rows) {
    ffmpeg::convertInto(picture, s.converted, [&](std::uint8_t* bytes, int bytesPerRow, std::size_t) {
      std::uint8_t* out[1] = {bytes};
      const int outStride[1] = {bytesPerRow};
      return sws_scale(scaler, in, inStride, 0, rows, out, outStride);
    });
  };
  if (s.pixelFormat == V4L2_PIX_FMT_YUYV) {
    const int stride = bytesPerLine > 0 ? bytesPerLine : s.width * 2;
    if (stride < s.width * 2 ||
        bytes.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(s.height)) {
      return std::unexpected(broken("short frame"));
    }
    SwsContext* scaler = s.scalerFor(AV_PIX_FMT_YUYV422, s.width, s.height);
    if (!scaler) return std::unexpected(broken("no picture converter"));
    const std::uint8_t* in[1] = {bytes.data()};
    const int inStride[1] = {stride};
    scale(scaler, in, inStride, s.height);
    return picture;
  }
  // MJPEG: one JPEG picture per frame. The decoder reads past the end in wide steps, so the data
  // goes through a padded copy.
  if (bytes.empty() || bytes.size() > (1u << 30)) return std::unexpected(broken("unusable frame"));
  if (av_new_packet(s.packet.get(), static_cast<int>(bytes.size())) < 0)
    return std::unexpected(broken("out of memory"));
  std::copy(bytes.begin(), bytes.end(), s.packet->data);
  const int sent = avcodec_send_packet(s.codec.get(), s.packet.get());
  av_packet_unref(s.packet.get());
  if (sent < 0 || avcodec_receive_frame(s.codec.get(), s.frame.get()) < 0) {
    return std::unexpected(broken("undecodable frame"));
  }
  const AVFrame& f = *s.frame;
  // A device may send pictures of another size than it agreed; they are scaled to the agreed one.
  SwsContext* scaler = s.scalerFor(static_cast<AVPixelFormat>(f.format), f.width, f.height);
  if (!scaler) {
    av_frame_unref(s.frame.get());
    return std::unexpected(broken("no picture converter"));
  }
  scale(scaler, f.data, f.linesize, f.height);
  av_frame_unref(s.frame.get());
  return picture;
}

constexpr FrameDecoderModule kModule{&makeDecoder};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::FrameDecoderModule* vexmaraCameraModule() { return &vx::kModule; }
