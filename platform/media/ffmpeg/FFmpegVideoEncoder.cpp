#include "platform/media/ffmpeg/FFmpegVideoEncoder.h"

#include <fmt/format.h>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/media/ffmpeg/BgraToYuv420.h"
#include "platform/media/ffmpeg/EncoderCalls.h"
#include "platform/media/ffmpeg/FFmpegHardware.h"
#include "platform/dispatch/UsableCores.h"

namespace vx::ffmpeg {

namespace {

// Speed over size: screen recordings are encoded as they happen.
constexpr const char* kX264Preset = "veryfast";
constexpr const char* kX265Preset = "superfast";

struct Candidate {
  std::string name;
  bool hardware = false;
};

// The hardware encoder the probe found first, then the software one.
std::vector<Candidate> candidates(VideoCodec codec, const HardwareProbe& hardware) {
  std::vector<Candidate> list;
  if (hardware.encoder && codec != VideoCodec::proRes422) list.push_back({*hardware.encoder, true});
  switch (codec) {
    case VideoCodec::h264:
      list.push_back({"libx264"});
      break;
    case VideoCodec::hevc:
      list.push_back({"libx265"});
      break;
    case VideoCodec::proRes422:
      list.push_back({"prores_ks"});
      break;
  }
  return list;
}

// Surfaces in a VAAPI encoder's pool: its reference frames and a few in flight.
constexpr int kVAAPISurfaces = 8;

constexpr std::int64_t kMaxSide = 16384;

bool usableSize(const VideoSettings& s) {
  return s.width > 0 && s.height > 0 && s.width <= kMaxSide && s.height <= kMaxSide;
}

MediaError unusableSize(const VideoSettings& s) {
  return MediaError(MediaError::Kind::encoderFailed,
                    fmt::format("unusable frame size {}x{}", s.width, s.height));
}

// Converting a 1080p picture takes swscale's scaler on a single core about 15 ms, most of a 60 fps
// frame's time, so it works in slices on a few threads; beyond four the gain is gone. Pictures of
// the movie's size skip it (BgraToYuv420).
constexpr unsigned kMaxConverterThreads = 4;

// BGRA of any size in, the encoder's size and memory format out.
SwsPtr makeScaler(int fromWidth, int fromHeight, int toWidth, int toHeight, AVPixelFormat to) {
  SwsPtr scaler(sws_alloc_context());
  if (!scaler) return nullptr;
  SwsContext* c = scaler.get();
  const unsigned cores = usableCores();
  av_opt_set_int(c, "srcw", fromWidth, 0);
  av_opt_set_int(c, "srch", fromHeight, 0);
  av_opt_set_int(c, "src_format", AV_PIX_FMT_BGRA, 0);
  av_opt_set_int(c, "dstw", toWidth, 0);
  av_opt_set_int(c, "dsth", toHeight, 0);
  av_opt_set_int(c, "dst_format", to, 0);
  // The fast filter: pictures are rarely scaled, and this runs once for every captured frame.
  // 10-bit output (ProRes, for finishing) is worth exact rounding; the fast path is 3 levels off.
  av_opt_set_int(c, "sws_flags", SWS_FAST_BILINEAR | (to == AV_PIX_FMT_YUV422P10LE ? SWS_ACCURATE_RND : 0),
                 0);
  av_opt_set_int(c, "threads", std::min(cores, kMaxConverterThreads), 0);
  if (sws_init_context(c, nullptr, nullptr) < 0) return nullptr;
  // Full-range RGB in, BT.709 limited-range YUV out, as the stream's colour tags say.
  sws_setColorspaceDetails(c, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                           1 << 16, 1 << 16);
  return scaler;
}

void describeColour(AVCodecContext& c) {
  c.color_primaries = AVCOL_PRI_BT709;
  c.color_trc = AVCOL_TRC_BT709;
  c.colorspace = AVCOL_SPC_BT709;
  c.color_range = AVCOL_RANGE_MPEG;
}

// The encoder opened, with its VAAPI surfaces when it takes them.
struct OpenedCandidate {
  CodecContextPtr context;
  BufferPtr surfaces;
};

std::expected<OpenedCandidate, MediaError> openCandidate(const Candidate& candidate, const VideoSettings& s,
                                                         bool globalHeader, EncoderCalls& calls) {
  const AVCodec* codec = calls.findEncoder(candidate.name.c_str());
  if (!codec) {
    return std::unexpected(
        MediaError(MediaError::Kind::encoderUnavailable, fmt::format("no {} encoder", candidate.name)));
  }
  CodecContextPtr c(avcodec_alloc_context3(codec));
  if (!c) return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
  c->width = static_cast<int>(s.width);
  c->height = static_cast<int>(s.height);
  c->time_base = {1, FFmpegVideoEncoder::kTimeScale};
  if (s.expectedFrameRate > 0) c->framerate = {static_cast<int>(s.expectedFrameRate), 1};
  const bool proRes = s.codec == VideoCodec::proRes422;
  // ProRes is intra-only at a quality of its own: no bit rate, no key-frame interval.
  if (!proRes) {
    c->bit_rate = s.compression.averageBitRate;
    c->gop_size = static_cast<int>(s.compression.maxKeyFrameInterval);
  }
  // Without reordering, presentation order equals decode order, so a segment ends exactly where its
  // last frame does and segments join by copying.
  if (!s.compression.allowFrameReordering) c->max_b_frames = 0;
  c->pix_fmt = proRes ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV420P;
  // As many encoding threads as the machine has cores (libavcodec's default is one), as the ffmpeg
  // tool does: a single thread can't keep up with a 1080p screen at 60 fps.
  c->thread_count = 0;
  describeColour(*c);
  if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

  AVDictionary* options = nullptr;
  if (candidate.name == "libx264") {
    av_dict_set(&options, "preset", kX264Preset, 0);
    av_dict_set(&options, "profile", "high", 0);
    if (s.realTime) av_dict_set(&options, "tune", "zerolatency", 0);
  } else if (candidate.name == "libx265") {
    av_dict_set(&options, "preset", kX265Preset, 0);
    av_dict_set(&options, "profile", "main", 0);
    if (s.realTime) av_dict_set(&options, "tune", "zerolatency", 0);
    av_dict_set(&options, "x265-params",
                s.compression.allowFrameReordering ? "log-level=error" : "log-level=error:bframes=0", 0);
  } else if (proRes) {
    // "standard": ProRes 422, neither the LT nor the HQ variant.
    av_dict_set(&options, "profile", "standard", 0);
    av_dict_set(&options, "vendor", "apl0", 0);
  } else {
    av_dict_set(&options, "profile", s.codec == VideoCodec::h264 ? "high" : "main", 0);
  }
  BufferPtr surfaces;
  if (isVAAPIEncoder(candidate.name)) {
    BufferPtr device;
    if (const int rc = calls.createVAAPIDevice(device); rc < 0) {
      av_dict_free(&options);
      return std::unexpected(error(MediaError::Kind::encoderUnavailable, "no VAAPI device", rc));
    }
    if (const int rc = calls.makeVAAPISurfaces(device.get(), c->width, c->height, kVAAPISurfaces, surfaces);
        rc < 0) {
      av_dict_free(&options);
      return std::unexpected(error(MediaError::Kind::encoderUnavailable, "no VAAPI surfaces", rc));
    }
    c->pix_fmt = AV_PIX_FMT_VAAPI;
    if (surfaces) c->hw_frames_ctx = av_buffer_ref(surfaces.get());
  }
  const int rc = calls.openEncoder(*c, *codec, &options);
  av_dict_free(&options);
  if (rc < 0) {
    return std::unexpected(
        error(MediaError::Kind::encoderFailed,
              fmt::format("the {} encoder refused {}x{}", candidate.name, s.width, s.height), rc));
  }
  return OpenedCandidate{std::move(c), std::move(surfaces)};
}

}  // namespace

std::expected<std::unique_ptr<FFmpegVideoEncoder>, MediaError> FFmpegVideoEncoder::open(
    const VideoSettings& settings, bool globalHeader) {
  if (!usableSize(settings)) return std::unexpected(unusableSize(settings));
  return open(settings, globalHeader, ffmpegEncoderCalls(), hardwareEncoder(settings.codec));
}

std::expected<std::unique_ptr<FFmpegVideoEncoder>, MediaError> FFmpegVideoEncoder::open(
    const VideoSettings& settings, bool globalHeader, EncoderCalls& calls, const HardwareProbe& hardware) {
  quietLogging();
  if (!usableSize(settings)) return std::unexpected(unusableSize(settings));
  std::optional<MediaError> lastError;
  // Why the hardware encoder is not used, if there is one to pass over.
  std::string passedOver = hardware.passedOver;
  for (const Candidate& candidate : candidates(settings.codec, hardware)) {
    auto opened = openCandidate(candidate, settings, globalHeader, calls);
    if (!opened) {
      // A hardware encoder that the probe saw open may still refuse this size or run out of
      // surfaces: the next candidate takes over from a clean start.
      if (candidate.hardware) passedOver = fmt::format("{}: {}", candidate.name, opened.error().message());
      lastError = opened.error();
      continue;
    }
    auto encoder = std::unique_ptr<FFmpegVideoEncoder>(new FFmpegVideoEncoder());
    encoder->context_ = std::move(opened->context);
    encoder->choice_ = {candidate.name, candidate.hardware, candidate.hardware ? "" : passedOver};
    const bool vaapi = isVAAPIEncoder(candidate.name);
    encoder->hardwareFrames_ = std::move(opened->surfaces);
    encoder->memoryFormat_ = vaapi ? AV_PIX_FMT_NV12 : encoder->context_->pix_fmt;
    encoder->frame_.reset(av_frame_alloc());
    encoder->packet_.reset(av_packet_alloc());
    if (!encoder->frame_ || !encoder->packet_)
      return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
    encoder->frame_->format = encoder->memoryFormat_;
    encoder->frame_->width = encoder->context_->width;
    encoder->frame_->height = encoder->context_->height;
    if (av_frame_get_buffer(encoder->frame_.get(), 0) < 0) {
      return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
    }
    return encoder;
  }
  return std::unexpected(*lastError);
}

std::expected<void, MediaError> FFmpegVideoEncoder::encode(std::shared_ptr<const PixelBuffer> picture,
                                                           std::int64_t pts, const PacketSink& sink) {
  if (!picture || !picture->isValid())
    return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "unusable picture"));
  // A repeat of the picture converted last: the frame still holds it, and the encoder takes a
  // reference of its own, so it is sent again as it is.
  if (picture == converted_) return sendInMemory(frame_.get(), pts, sink);
  converted_.reset();
  const PixelBuffer& image = *picture;
  // The encoder may still hold the previous picture; then this gives the frame new memory.
  if (const int rc = av_frame_make_writable(frame_.get()); rc < 0) {
    return std::unexpected(error(MediaError::Kind::encoderFailed, "no frame memory", rc));
  }
  // The common case, a picture of the movie's size for 8-bit 4:2:0, takes the direct converter.
  if (memoryFormat_ == AV_PIX_FMT_YUV420P && image.width == context_->width &&
      image.height == context_->height && image.width % 2 == 0 && image.height % 2 == 0) {
    AVFrame& f = *frame_;
    convertBgraToYuv420(image.bytes.data(), image.bytesPerRow, image.width, image.height,
                        {f.data[0], f.linesize[0]}, {f.data[1], f.linesize[1]}, {f.data[2], f.linesize[2]});
    converted_ = std::move(picture);
    return sendInMemory(frame_.get(), pts, sink);
  }
  if (!scaler_ || scalerWidth_ != image.width || scalerHeight_ != image.height) {
    auto scaler = makeScaler(image.width, image.height, context_->width, context_->height, memoryFormat_);
    if (!scaler) return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "no pixel converter"));
    scaler_ = std::move(scaler);
    scalerWidth_ = image.width;
    scalerHeight_ = image.height;
  }
  // The picture is lent to the converter for the call only, without a copy.
  FramePtr source(av_frame_alloc());
  if (!source) return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
  source->format = AV_PIX_FMT_BGRA;
  source->width = image.width;
  source->height = image.height;
  source->data[0] = const_cast<std::uint8_t*>(image.bytes.data());
  source->linesize[0] = image.bytesPerRow;
  source->buf[0] = av_buffer_create(
      source->data[0], image.bytes.size(), [](void*, std::uint8_t*) {}, nullptr, AV_BUFFER_FLAG_READONLY);
  if (!source->buf[0]) return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
  if (const int rc = sws_scale_frame(scaler_.get(), frame_.get(), source.get()); rc < 0) {
    return std::unexpected(
        error(MediaError::Kind::encoderFailed, "the picture was not converted for the encoder", rc));
  }
  converted_ = std::move(picture);
  return sendInMemory(frame_.get(), pts, sink);
}

std::optional<PlanarPicture::Format> FFmpegVideoEncoder::planarFormat() const {
  if (hardwareFrames_) return std::nullopt;
  if (memoryFormat_ == AV_PIX_FMT_YUV420P) return PlanarPicture::Format::yuv420p8;
  if (memoryFormat_ == AV_PIX_FMT_YUV422P10LE) return PlanarPicture::Format::yuv422p10;
  return std::nullopt;
}

std::expected<void, MediaError> FFmpegVideoEncoder::encode(std::shared_ptr<const PlanarPicture> picture,
                                                           std::int64_t pts, const PacketSink& sink) {
  if (!picture || !picture->isValid() || planarFormat() != picture->format || picture->width != context_->width ||
      picture->height != context_->height) {
    return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "unusable picture"));
  }
  FramePtr frame(av_frame_alloc());
  if (!frame) return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
  frame->format = memoryFormat_;
  frame->width = picture->width;
  frame->height = picture->height;
  // Each plane's buffer keeps the whole picture alive, so an encoder that holds frames for a while
  // (lookahead, frame threads) never sees its memory reused.
  for (int i = 0; i < 3; ++i) {
    auto* holder = new std::shared_ptr<const PlanarPicture>(picture);
    const auto& plane = picture->planes[static_cast<std::size_t>(i)];
    frame->buf[i] = av_buffer_create(
        const_cast<std::uint8_t*>(plane.data()), plane.size(),
        [](void* opaque, std::uint8_t*) { delete static_cast<std::shared_ptr<const PlanarPicture>*>(opaque); },
        holder, AV_BUFFER_FLAG_READONLY);
    if (!frame->buf[i]) {
      delete holder;
      return std::unexpected(MediaError(MediaError::Kind::encoderFailed, "out of memory"));
    }
    frame->data[i] = frame->buf[i]->data;
    frame->linesize[i] = picture->bytesPerRow[static_cast<std::size_t>(i)];
  }
  return sendInMemory(frame.get(), pts, sink);
}

std::expected<void, MediaError> FFmpegVideoEncoder::sendInMemory(AVFrame* frame, std::int64_t pts,
                                                                 const PacketSink& sink) {
  frame->pts = pts;
  frame->color_primaries = context_->color_primaries;
  frame->color_trc = context_->color_trc;
  frame->colorspace = context_->colorspace;
  frame->color_range = context_->color_range;
  if (!hardwareFrames_) return send(frame, sink);

  hardwareFrame_.reset(av_frame_alloc());
  if (const int rc = av_hwframe_get_buffer(hardwareFrames_.get(), hardwareFrame_.get(), 0); rc < 0) {
    return std::unexpected(error(MediaError::Kind::encoderFailed, "no hardware surface", rc));
  }
  if (const int rc = av_hwframe_transfer_data(hardwareFrame_.get(), frame, 0); rc < 0) {
    return std::unexpected(
        error(MediaError::Kind::encoderFailed, "the picture was not uploaded to the encoder", rc));
  }
  hardwareFrame_->pts = pts;
  return send(hardwareFrame_.get(), sink);
}

std::expected<void, MediaError> FFmpegVideoEncoder::flush(const PacketSink& sink) {
  return send(nullptr, sink);
}

std::expected<void, MediaError> FFmpegVideoEncoder::send(AVFrame* frame, const PacketSink& sink) {
  return encodeAndDrain(*context_, frame, *packet_, sink, "video");
}

}  // namespace vx::ffmpeg
