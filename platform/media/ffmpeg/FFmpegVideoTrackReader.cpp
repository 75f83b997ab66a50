// Reading a video track with libavformat and libavcodec (frame threads), converted to BGRA with
// libswscale and turned upright by the track's display matrix.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/dispatch/UsableCores.h"
#include "platform/media/FFmpegPixels.h"
#include "platform/media/VideoTrackReader.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx {

namespace {

using ffmpeg::CodecContextPtr;
using ffmpeg::FramePtr;
using ffmpeg::InputPtr;
using ffmpeg::PacketPtr;
using ffmpeg::SwsPtr;

// The containers recordings and imported movies come in.
constexpr const char* kDemuxers = "mov,mp4,m4a,caf,wav";
// Start times this close to zero read from the first frame.
constexpr double kStartOfTrack = 0.001;
// Converting a 1080p picture on one core takes longer than a 60 fps frame lasts; beyond four
// slices the gain is gone.
constexpr unsigned kMaxConverterThreads = 4;

class FFmpegDecodedFrame final : public DecodedVideoFrame {
 public:
  FFmpegDecodedFrame(FramePtr frame, double seconds) : frame_(std::move(frame)), seconds_(seconds) {}
  double time() const override { return seconds_; }
  bool isKeyFrame() const override {
    return frame_->key_frame != 0 && frame_->decode_error_flags == 0 &&
           !(frame_->flags & AV_FRAME_FLAG_CORRUPT);
  }
  const AVFrame& frame() const { return *frame_; }

 private:
  FramePtr frame_;
  double seconds_;
};

int quarterTurns(const AVStream& stream) {
  const auto* matrix = reinterpret_cast<const std::int32_t*>(
      av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (!matrix) return 0;
  const double degrees = av_display_rotation_get(matrix);
  if (std::isnan(degrees)) return 0;
  const long turns = std::lround(degrees / 90.0) % 4;
  return static_cast<int>(turns < 0 ? turns + 4 : turns);
}

const int* yuvCoefficients(const AVFrame& frame) {
  switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
      return sws_getCoefficients(SWS_CS_ITU709);
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return sws_getCoefficients(SWS_CS_ITU601);
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return sws_getCoefficients(SWS_CS_BT2020);
    default:
      // Untagged movies: high definition is BT.709 by convention, smaller pictures BT.601.
      return sws_getCoefficients(frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601);
  }
}

// The same choice as yuvCoefficients, for planes converted on the GPU.
DecodedPlanes::Matrix planeMatrix(const AVFrame& frame) {
  switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
      return DecodedPlanes::Matrix::bt709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return DecodedPlanes::Matrix::bt601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return DecodedPlanes::Matrix::bt2020;
    default:
      return frame.height >= 720 ? DecodedPlanes::Matrix::bt709 : DecodedPlanes::Matrix::bt601;
  }
}

bool isFullRange(const AVFrame& frame) {
  if (frame.color_range == AVCOL_RANGE_JPEG) return true;
  const auto format = static_cast<AVPixelFormat>(frame.format);
  return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

// `from` (width × height of BGRA) into `to`, turned `turns` quarter turns counterclockwise.
void rotate(const PixelBuffer& from, PixelBuffer& to, int turns) {
  const int w = from.width, h = from.height;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(from.bytes.data() +
                                                             static_cast<std::size_t>(y) * from.bytesPerRow);
    for (int x = 0; x < w; ++x) {
      int tx = x, ty = y;
      if (turns == 1) {
        tx = y;
        ty = w - 1 - x;
      } else if (turns == 2) {
        tx = w - 1 - x;
        ty = h - 1 - y;
      } else if (turns == 3) {
        tx = h - 1 - y;
        ty = x;
      }
      auto* out =
          reinterpret_cast<std::uint32_t*>(to.bytes.data() + static_cast<std::size_t>(ty) * to.bytesPerRow);
      out[tx] = row[x];
    }
  }
}

class FFmpegVideoTrackReader final : public VideoTrackReader {
 public:
  static std::expected<std::unique_ptr<VideoTrackReader>, MediaError> open(const std::filesystem::path& path,
                                                                           Use use) {
    auto input = ffmpeg::openLocalInput(path, kDemuxers);
    if (!input) return std::unexpected(input.error());
    auto reader = std::unique_ptr<FFmpegVideoTrackReader>(new FFmpegVideoTrackReader());
    reader->name_ = path.filename().string();
    reader->input_ = std::move(*input);
    if (auto opened = reader->openTrack(use); !opened) return std::unexpected(opened.error());
    return reader;
  }

  const VideoTrackInfo& info() const override { return info_; }

  std::expected<void, MediaError> start(double seconds) override { return begin(seconds, false); }
  std::expected<void, MediaError> startAtKeyFrame(double seconds) override { return begin(seconds, true); }

  std::unique_ptr<DecodedVideoFrame> next() override {
    if (!running_) return nullptr;
    if (queued_) return std::move(queued_);
    for (;;) {
      auto frame = decode();
      if (!frame) {
        // The track ended before anything came after the start: the last frame is still on screen
        // at the start when it lasts until then.
        if (held_ && covers(*held_, start_)) return std::move(held_);
        held_.reset();
        return nullptr;
      }
      if (!skipping_) return frame;
      const double time = frame->time();
      if (!std::isnan(time) && time <= start_) {
        held_ = std::move(frame);
        continue;
      }
      skipping_ = false;
      if (!held_) return frame;
      queued_ = std::move(frame);
      return std::move(held_);
    }
  }

  void cancel() override {
    running_ = false;
    held_.reset();
    queued_.reset();
  }

  void skipUnshownBefore(double seconds) override {
    if (seconds > skipBefore_) skipBefore_ = seconds;
  }

  double keyFrameTime(double seconds) const override {
    const double unit = av_q2d(stream_->time_base);
    const std::int64_t delay = indexDelay();
    const auto ticks = static_cast<std::int64_t>(std::floor(seconds / unit)) - delay;
    const int found = av_index_search_timestamp(stream_, ticks, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry* entry = found >= 0 ? avformat_index_get_entry(stream_, found) : nullptr;
    if (!entry) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(entry->timestamp + delay) * unit;
  }

  KeyFrameIndex keyFrameIndex() const override {
    const double unit = av_q2d(stream_->time_base);
    const std::int64_t delay = indexDelay();
    KeyFrameIndex index;
    const int count = avformat_index_get_entries_count(stream_);
    double last = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; ++i) {
      const AVIndexEntry* entry = avformat_index_get_entry(stream_, i);
      if (!entry) continue;
      last = static_cast<double>(entry->timestamp + delay) * unit;
      if (entry->flags & AVINDEX_KEYFRAME) index.times.push_back(last);
    }
    // An index out of time order tells nothing that can be relied on.
    if (!std::is_sorted(index.times.begin(), index.times.end())) return {};
    // Every frame the header counts is in the index, and the last of them reaches the end of the
    // movie (its times may lag the shown ones by the decoder's delay).
    constexpr double kEndSlack = 0.25;
    index.whole = stream_->nb_frames > 0 && count == stream_->nb_frames &&
                  (info_.duration <= 0 || last >= info_.duration - kEndSlack);
    return index;
  }

  // Ticks from the times the container's index keeps to those the frames are shown at. A QuickTime
  // index keeps decode times, which run ahead of the shown ones by the decoder's reordering delay
  // where frames are reordered (B-frames): a key frame decoded at 57 s of a movie at one frame a
  // second is shown at 59 s. Seeks and decoded frames go by the shown times, so the index must too.
  // The delay is that of the first frame shown (frames an edit list cuts off before it are left
  // out), the same for every frame of an encoder's fixed delay; none where the index keeps the
  // shown times already.
  std::int64_t indexDelay() const {
    if (stream_->start_time == AV_NOPTS_VALUE) return 0;
    const int count = avformat_index_get_entries_count(stream_);
    for (int i = 0; i < count; ++i) {
      const AVIndexEntry* entry = avformat_index_get_entry(stream_, i);
      if (entry && !(entry->flags & AVINDEX_DISCARD_FRAME))
        return std::max<std::int64_t>(stream_->start_time - entry->timestamp, 0);
    }
    return 0;
  }

  std::shared_ptr<const DecodedPlanes> planes(const DecodedVideoFrame& decoded) override {
    const AVFrame& frame = static_cast<const FFmpegDecodedFrame&>(decoded).frame();
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if ((format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) || info_.quarterTurns != 0 ||
        frame.width != codedWidth_ || frame.height != codedHeight_) {
      return nullptr;
    }
    for (int i = 0; i < 3; ++i) {
      if (!frame.data[i] || frame.linesize[i] <= 0) return nullptr;
    }
    // A new reference to the decoder's buffers: the planes outlive this frame.
    std::shared_ptr<AVFrame> held(av_frame_clone(&frame), [](AVFrame* f) { av_frame_free(&f); });
    if (!held) return nullptr;
    auto out = std::make_shared<DecodedPlanes>();
    out->width = frame.width;
    out->height = frame.height;
    out->matrix = planeMatrix(frame);
    out->fullRange = isFullRange(frame);
    for (std::size_t i = 0; i < 3; ++i) {
      out->data[i] = held->data[i];
      out->bytesPerRow[i] = held->linesize[i];
    }
    out->owner = std::move(held);
    return out;
  }

  std::expected<void, MediaError> convert(const DecodedVideoFrame& decoded, PixelBuffer& into) override {
    const AVFrame& frame = static_cast<const FFmpegDecodedFrame&>(decoded).frame();
    if (into.width != info_.width || into.height != info_.height || !into.isValid()) {
      return std::unexpected(
          MediaError(MediaError::Kind::invalidState, "a picture buffer of the wrong size"));
    }
    SwsContext* scaler = scalerFor(frame);
    if (!scaler) {
      return std::unexpected(MediaError(MediaError::Kind::readFailed,
                                        fmt::format("no pixel converter for the video of {}", name_)));
    }
    PixelBuffer* target = &into;
    if (info_.quarterTurns != 0) {
      if (upright_.width != codedWidth_ || upright_.height != codedHeight_) {
        upright_ = PixelBuffer::make(codedWidth_, codedHeight_);
      }
      target = &upright_;
    }
    FramePtr out(av_frame_alloc());
    if (!out) return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
    out->format = AV_PIX_FMT_BGRA;
    out->width = target->width;
    out->height = target->height;
    const int rc = ffmpeg::convertInto(*target, converted_,
                                       [&](std::uint8_t* bytes, int bytesPerRow, std::size_t size) -> int {
                                         out->data[0] = bytes;
                                         out->linesize[0] = bytesPerRow;
                                         out->buf[0] = av_buffer_create(
                                             bytes, size, [](void*, std::uint8_t*) {}, nullptr, 0);
                                         if (!out->buf[0]) return AVERROR(ENOMEM);
                                         return sws_scale_frame(scaler, out.get(), &frame);
                                       });
    if (rc < 0) {
      return std::unexpected(ffmpeg::error(MediaError::Kind::readFailed,
                                           fmt::format("the video of {} was not converted", name_), rc));
    }
    if (info_.quarterTurns != 0) rotate(upright_, into, info_.quarterTurns);
    return {};
  }

 private:
  FFmpegVideoTrackReader() = default;

  std::expected<void, MediaError> openTrack(Use use) {
    AVFormatContext& input = *input_;
    auto findTrack = [&input] {
      for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream* stream = input.streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
          return static_cast<int>(i);
        }
      }
      return -1;
    };
    int index = findTrack();
    if (index >= 0 &&
        (input.streams[index]->codecpar->width <= 0 || input.streams[index]->codecpar->height <= 0)) {
      // A header that leaves the picture's size out: a few packets tell it.
      avformat_find_stream_info(&input, nullptr);
      index = findTrack();
    }
    if (index < 0) {
      return std::unexpected(
          MediaError(MediaError::Kind::noTrack, fmt::format("{} has no video track", name_)));
    }
    stream_ = input.streams[index];
    for (unsigned i = 0; i < input.nb_streams; ++i) {
      if (static_cast<int>(i) != index) input.streams[i]->discard = AVDISCARD_ALL;
    }
    const AVCodecParameters& parameters = *stream_->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec) {
      return std::unexpected(
          MediaError(MediaError::Kind::readFailed, fmt::format("no decoder for the video of {}", name_)));
    }
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_) return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
    if (const int rc = avcodec_parameters_to_context(decoder_.get(), &parameters); rc < 0) {
      return std::unexpected(ffmpeg::error(MediaError::Kind::readFailed,
                                           fmt::format("the video format of {} is unreadable", name_), rc));
    }
    decoder_->pkt_timebase = stream_->time_base;
    // Frame threads, as many as the machine has, for throughput on long passes; they hold each
    // frame back until as many more are under way, which a single picture should not wait for.
    // Readers side by side have the other cores already.
    decoder_->thread_count = use == Use::sideBySidePasses ? 1 : 0;
    decoder_->thread_type = use == Use::passes ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    if (const int rc = avcodec_open2(decoder_.get(), codec, nullptr); rc < 0) {
      return std::unexpected(ffmpeg::error(MediaError::Kind::readFailed,
                                           fmt::format("the video of {} did not decode", name_), rc));
    }
    codedWidth_ = parameters.width;
    codedHeight_ = parameters.height;
    if (codedWidth_ <= 0 || codedHeight_ <= 0 || codedWidth_ > 16384 || codedHeight_ > 16384) {
      return std::unexpected(
          MediaError(MediaError::Kind::readFailed, fmt::format("{} has a video of unusable size", name_)));
    }
    info_.quarterTurns = quarterTurns(*stream_);
    const bool sideways = info_.quarterTurns % 2 == 1;
    info_.width = sideways ? codedHeight_ : codedWidth_;
    info_.height = sideways ? codedWidth_ : codedHeight_;
    AVRational rate = stream_->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream_->r_frame_rate;
    info_.nominalFrameRate = rate.num > 0 && rate.den > 0 ? static_cast<float>(av_q2d(rate)) : 0.0f;
    if (input.duration != AV_NOPTS_VALUE && input.duration > 0) {
      info_.duration = static_cast<double>(input.duration) / AV_TIME_BASE;
    } else if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0) {
      info_.duration = static_cast<double>(stream_->duration) * av_q2d(stream_->time_base);
    }
    packet_.reset(av_packet_alloc());
    if (!packet_) return std::unexpected(MediaError(MediaError::Kind::readFailed, "out of memory"));
    return {};
  }

  std::expected<void, MediaError> begin(double seconds, bool atKeyFrame) {
    cancel();
    const bool fromTop = !(seconds > kStartOfTrack);
    // A fresh reader is at the top already.
    if (!fromTop || readAny_) {
      const double target = fromTop ? 0.0 : seconds;
      std::int64_t ticks = static_cast<std::int64_t>(std::floor(target / av_q2d(stream_->time_base)));
      if (fromTop && stream_->start_time != AV_NOPTS_VALUE) ticks = std::min(ticks, stream_->start_time);
      if (const int rc = av_seek_frame(input_.get(), stream_->index, ticks, AVSEEK_FLAG_BACKWARD); rc < 0) {
        return std::unexpected(
            ffmpeg::error(MediaError::Kind::readFailed, fmt::format("seeking in {} failed", name_), rc));
      }
      avcodec_flush_buffers(decoder_.get());
    }
    readAny_ = true;
    flushing_ = false;
    ended_ = false;
    start_ = fromTop ? -std::numeric_limits<double>::infinity() : seconds;
    skipBefore_ = -std::numeric_limits<double>::infinity();
    latestBeforeSkip_ = -std::numeric_limits<double>::infinity();
    skipping_ = !atKeyFrame && !fromTop;
    running_ = true;
    return {};
  }

  // The decoder's next frame, reading packets as it needs them; nullptr at the end or on an error.
  std::unique_ptr<FFmpegDecodedFrame> decode() {
    while (!ended_) {
      FramePtr frame(av_frame_alloc());
      if (!frame) break;
      const int received = avcodec_receive_frame(decoder_.get(), frame.get());
      if (received == 0) {
        const std::int64_t pts = frame->best_effort_timestamp;
        const double seconds = pts == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN()
                                                     : static_cast<double>(pts) * av_q2d(stream_->time_base);
        return std::make_unique<FFmpegDecodedFrame>(std::move(frame), seconds);
      }
      if (received != AVERROR(EAGAIN) || flushing_) break;
      const int read = av_read_frame(input_.get(), packet_.get());
      if (read < 0) {
        // The end of the file, or a file that cannot be read on: what the decoder holds still comes.
        avcodec_send_packet(decoder_.get(), nullptr);
        flushing_ = true;
        continue;
      }
      if (packet_->stream_index == stream_->index) {
        decoder_->skip_frame = offScreen(*packet_) ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
        // A damaged packet is skipped, as players do.
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
          av_packet_unref(packet_.get());
          break;
        }
      }
      av_packet_unref(packet_.get());
    }
    ended_ = true;
    return nullptr;
  }

  // Whether the packet's frame is off screen by the time frames are skipped before: a frame read
  // earlier lies after it and still before that time. It counts only packets read in this pass,
  // so it holds whatever the frames' durations say; a frame that others are decoded from is
  // decoded anyway, as the decoder is told to skip only those that none refer to.
  bool offScreen(const AVPacket& packet) {
    if (packet.pts == AV_NOPTS_VALUE) return false;
    const double time = static_cast<double>(packet.pts) * av_q2d(stream_->time_base);
    const bool covered = time < latestBeforeSkip_;
    if (time <= skipBefore_ && time > latestBeforeSkip_) latestBeforeSkip_ = time;
    return covered;
  }

  // Whether `frame` is still on screen at `seconds`.
  bool covers(const FFmpegDecodedFrame& frame, double seconds) const {
    const double time = frame.time();
    if (std::isnan(time)) return true;
    double length = frame.frame().pkt_duration > 0
                        ? static_cast<double>(frame.frame().pkt_duration) * av_q2d(stream_->time_base)
                        : 0;
    if (length <= 0 && info_.nominalFrameRate > 0) length = 1.0 / info_.nominalFrameRate;
    return length <= 0 || seconds < time + length;
  }

  SwsContext* scalerFor(const AVFrame& frame) {
    const ScalerKey key{frame.width, frame.height, frame.format, frame.colorspace, isFullRange(frame)};
    if (scaler_ && key == scalerKey_) return scaler_.get();
    scaler_.reset(sws_alloc_context());
    if (!scaler_) return nullptr;
    SwsContext* c = scaler_.get();
    const unsigned cores = usableCores();
    av_opt_set_int(c, "srcw", frame.width, 0);
    av_opt_set_int(c, "srch", frame.height, 0);
    av_opt_set_int(c, "src_format", frame.format, 0);
    // A picture whose size changed within the track is scaled to the track's size.
    av_opt_set_int(c, "dstw", codedWidth_, 0);
    av_opt_set_int(c, "dsth", codedHeight_, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "sws_flags", SWS_FAST_BILINEAR, 0);
    av_opt_set_int(c, "threads", std::min(cores, kMaxConverterThreads), 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) {
      scaler_.reset();
      return nullptr;
    }
    const int* coefficients = yuvCoefficients(frame);
    sws_setColorspaceDetails(c, coefficients, key.fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    scalerKey_ = key;
    return c;
  }

  struct ScalerKey {
    int width = 0, height = 0, format = -1;
    AVColorSpace space = AVCOL_SPC_UNSPECIFIED;
    bool fullRange = false;
    bool operator==(const ScalerKey&) const = default;
  };

  std::string name_;
  InputPtr input_;
  AVStream* stream_ = nullptr;
  CodecContextPtr decoder_;
  PacketPtr packet_;
  VideoTrackInfo info_;
  int codedWidth_ = 0, codedHeight_ = 0;

  bool running_ = false;
  bool readAny_ = false;
  bool flushing_ = false;
  bool ended_ = false;
  bool skipping_ = false;
  double start_ = 0;
  // Frames off screen before this time may go undecoded; the latest frame of the pass read so far
  // that lies at or before it.
  double skipBefore_ = -std::numeric_limits<double>::infinity();
  double latestBeforeSkip_ = -std::numeric_limits<double>::infinity();
  std::unique_ptr<FFmpegDecodedFrame> held_;
  std::unique_ptr<FFmpegDecodedFrame> queued_;

  SwsPtr scaler_;
  ScalerKey scalerKey_;
  PixelBuffer upright_;
  // Rows padded for the converter, for pictures whose own rows are too narrow for it.
  std::vector<std::uint8_t> converted_;
};

}  // namespace

std::expected<std::unique_ptr<VideoTrackReader>, MediaError> ffmpeg::openVideoTrackReader(
    const std::filesystem::path& path, VideoTrackReader::Use use) {
  return FFmpegVideoTrackReader::open(path, use);
}

}  // namespace vx
