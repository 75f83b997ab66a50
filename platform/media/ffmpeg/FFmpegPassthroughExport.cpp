// Export of a composition by stream copy through libavformat: every piece's packets are moved to
// their place on the composition's time line and written into one MOV file.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/media/MovieComposition.h"
#include "platform/media/ffmpeg/FFmpegAudioEncoder.h"
#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx {

namespace {

using namespace ffmpeg;

struct Piece {
  const MovieComposition::Insertion* insertion = nullptr;
  InputPtr input;
  int video = -1;
  int audio = -1;
};

bool sameBytes(const std::uint8_t* a, int aSize, const std::uint8_t* b, int bSize) {
  return aSize == bSize && (aSize == 0 || std::equal(a, a + aSize, b));
}

bool sameExtradata(const AVCodecParameters& a, const AVCodecParameters& b) {
  return sameBytes(a.extradata, a.extradata_size, b.extradata, b.extradata_size);
}

// Copying only works when every piece's samples decode with the first one's description.
bool compatible(const AVCodecParameters& first, const AVCodecParameters& other) {
  if (first.codec_id != other.codec_id || !sameExtradata(first, other)) return false;
  if (first.codec_type == AVMEDIA_TYPE_VIDEO)
    return first.width == other.width && first.height == other.height;
  return first.sample_rate == other.sample_rate && first.ch_layout.nb_channels == other.ch_layout.nb_channels;
}

MediaError formatMismatch(const std::filesystem::path& source) {
  return MediaError(
      MediaError::Kind::writeFailed,
      fmt::format("{} is in another format than the movie before it", source.filename().string()));
}

class Exporter {
 public:
  Exporter(const MovieComposition& composition, std::filesystem::path output)
      : composition_(composition), path_(std::move(output)) {}

  std::expected<void, MediaError> run() {
    if (auto opened = openPieces(); !opened) return opened;
    if (auto started = start(); !started) return started;
    for (Piece& piece : pieces_) {
      if (auto copied = copy(piece); !copied) return copied;
    }
    return finishMovie(*output_);
  }

 private:
  std::expected<void, MediaError> openPieces() {
    for (const auto& insertion : composition_.insertions) {
      auto input = openInput(insertion.source.string());
      if (!input) return std::unexpected(input.error());
      Piece piece{&insertion, std::move(*input)};
      if (insertion.video)
        piece.video = av_find_best_stream(piece.input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
      if (insertion.audio)
        piece.audio = av_find_best_stream(piece.input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
      for (int* index : {&piece.video, &piece.audio}) {
        if (*index < 0) continue;
        const AVCodecParameters* params = piece.input->streams[*index]->codecpar;
        const AVCodecParameters*& first =
            params->codec_type == AVMEDIA_TYPE_VIDEO ? firstVideo_ : firstAudio_;
        if (!first) {
          first = params;
        } else if (!compatible(*first, *params)) {
          return std::unexpected(formatMismatch(insertion.source));
        }
      }
      pieces_.push_back(std::move(piece));
    }
    if (!firstVideo_ && !firstAudio_) {
      return std::unexpected(MediaError(MediaError::Kind::readFailed, "the movies have no video or audio"));
    }
    return {};
  }

  AVStream* addStream(const AVCodecParameters& params, AVRational timeBase) {
    AVStream* stream = avformat_new_stream(output_.get(), nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, &params) < 0) return nullptr;
    stream->time_base = timeBase;
    return stream;
  }

  std::expected<void, MediaError> start() {
    AVFormatContext* raw = nullptr;
    if (const int rc = avformat_alloc_output_context2(&raw, nullptr, "mov", path_.c_str()); rc < 0) {
      return std::unexpected(error(MediaError::Kind::writeFailed, "no QuickTime muxer", rc));
    }
    output_.reset(raw);
    if (firstVideo_) {
      videoStream_ = addStream(*firstVideo_, {1, 90'000});
      if (!videoStream_) return std::unexpected(MediaError(MediaError::Kind::writeFailed, "no video track"));
    }
    if (firstAudio_) {
      audioStream_ =
          addStream(*firstAudio_, {1, firstAudio_->sample_rate > 0 ? firstAudio_->sample_rate : 48'000});
      if (!audioStream_) return std::unexpected(MediaError(MediaError::Kind::writeFailed, "no audio track"));
    }
    if (const int rc = avio_open(&output_->pb, path_.c_str(), AVIO_FLAG_WRITE); rc < 0) {
      return std::unexpected(error(MediaError::Kind::fileFailed,
                                   fmt::format("{} was not created", path_.filename().string()), rc));
    }
    if (const int rc = avformat_write_header(output_.get(), nullptr); rc < 0) {
      return std::unexpected(error(MediaError::Kind::writeFailed, "the movie's header was not written", rc));
    }
    return {};
  }

  std::expected<void, MediaError> copy(Piece& piece) {
    const double at = piece.insertion->at;
    const double length = piece.insertion->duration;
    PacketPtr packet(av_packet_alloc());
    // A movie written in fragments keeps no durations the reader hands on (it gives none, or one
    // frame's worth at the encoder's frame rate, however long the frame was shown): a frame waits
    // for the next one, which gives it its own, and the piece's last frame lasts to the piece's end.
    PacketPtr heldVideo(av_packet_alloc());
    bool firstAudio = true;
    const auto emit = [&](AVPacket& p, AVStream* out, std::int64_t limit) -> std::expected<void, MediaError> {
      const AVRational from = piece.input->streams[p.stream_index]->time_base;
      if (p.duration > 0) p.duration = std::min(p.duration, limit - p.pts);
      av_packet_rescale_ts(&p, from, out->time_base);
      const std::int64_t offset = std::llround(at / av_q2d(out->time_base));
      p.pts += offset;
      p.dts = (p.dts == AV_NOPTS_VALUE ? p.pts : p.dts + offset);
      p.stream_index = out->index;
      p.pos = -1;
      std::expected<void, MediaError> written;
      if (out == videoStream_) {
        written = writeVideo(p);
      } else {
        if (firstAudio && audioEnd_) written = fillSilence(p.dts);
        firstAudio = false;
        if (written) written = writeAudio(p);
      }
      av_packet_unref(&p);
      return written;
    };
    const auto videoLimit = [&] {
      const AVRational from = piece.input->streams[piece.video]->time_base;
      return static_cast<std::int64_t>(std::llround(length / av_q2d(from)));
    };
    for (;;) {
      const int rc = av_read_frame(piece.input.get(), packet.get());
      if (rc == AVERROR_EOF) {
        if (!heldVideo->data) return {};
        const std::int64_t limit = videoLimit();
        heldVideo->duration = std::max<std::int64_t>(limit - heldVideo->pts, 1);
        return emit(*heldVideo, videoStream_, limit);
      }
      if (rc < 0) {
        return std::unexpected(
            error(MediaError::Kind::readFailed,
                  fmt::format("{} was not read", piece.insertion->source.filename().string()), rc));
      }
      const int index = packet->stream_index;
      AVStream* out = index == piece.video ? videoStream_ : index == piece.audio ? audioStream_ : nullptr;
      if (!out || packet->pts == AV_NOPTS_VALUE) {
        av_packet_unref(packet.get());
        continue;
      }
      const AVRational from = piece.input->streams[index]->time_base;
      const std::int64_t limit = static_cast<std::int64_t>(std::llround(length / av_q2d(from)));
      if (packet->pts >= limit) {
        av_packet_unref(packet.get());
        continue;  // beyond the inserted range
      }
      if (out != videoStream_) {
        if (auto written = emit(*packet, out, limit); !written) return written;
        continue;
      }
      if (heldVideo->data) {
        if (packet->dts != AV_NOPTS_VALUE && heldVideo->dts != AV_NOPTS_VALUE)
          heldVideo->duration = std::max<std::int64_t>(packet->dts - heldVideo->dts, 1);
        if (auto written = emit(*heldVideo, out, limit); !written) return written;
      }
      av_packet_move_ref(heldVideo.get(), packet.get());
    }
  }

  std::expected<void, MediaError> writeVideo(AVPacket& packet) {
    if (videoEnd_ && packet.dts <= *videoEnd_) {
      const std::int64_t shift = *videoEnd_ + 1 - packet.dts;
      packet.dts += shift;
      packet.pts += shift;
    }
    videoEnd_ = packet.dts;
    return write(packet);
  }

  std::expected<void, MediaError> writeAudio(AVPacket& packet) {
    // A later piece's first packets overlap the end of the audio before it (its encoder's priming).
    if (audioEnd_ && packet.dts < *audioEnd_) return {};
    audioEnd_ = packet.dts + std::max<std::int64_t>(packet.duration, 1);
    return write(packet);
  }

  // Silence from the end of the audio so far up to `until`, so that later audio keeps its place in
  // players that lay decoded samples end to end.
  std::expected<void, MediaError> fillSilence(std::int64_t until) {
    const AVCodecParameters& params = *audioStream_->codecpar;
    const int frameSize = params.frame_size > 0 ? params.frame_size : 1024;
    const std::int64_t gap = until - *audioEnd_;
    if (gap <= frameSize || params.codec_id != AV_CODEC_ID_AAC) return {};
    if (!silence_) {
      auto encoder = FFmpegAudioEncoder::open(
          {params.sample_rate, params.ch_layout.nb_channels, params.bit_rate > 0 ? params.bit_rate : 192'000},
          true);
      // Without an encoder of the very same description the hole stays.
      if (!encoder) return {};
      const AVCodecContext& made = (*encoder)->context();
      if (!sameBytes(made.extradata, made.extradata_size, params.extradata, params.extradata_size)) return {};
      silence_ = std::move(*encoder);
    }
    const std::int64_t frames = (gap + frameSize - 1) / frameSize;
    std::vector<PacketPtr> packets;
    auto collect = [&](AVPacket& p) -> std::expected<void, MediaError> {
      packets.emplace_back(av_packet_clone(&p));
      return {};
    };
    // The encoder holds a few frames back; feed it until enough have come out.
    for (int fed = 0; static_cast<std::int64_t>(packets.size()) < frames && fed < frames + 16; ++fed) {
      if (auto made = silence_->appendSilence(0, frameSize, collect); !made) return made;
    }
    std::int64_t at = *audioEnd_;
    for (PacketPtr& p : packets) {
      if (!p || at >= until) break;
      p->pts = p->dts = at;
      p->duration = std::min<std::int64_t>(frameSize, until - at);
      p->stream_index = audioStream_->index;
      at += p->duration;
      if (auto written = writeAudio(*p); !written) return written;
    }
    return {};
  }

  std::expected<void, MediaError> write(AVPacket& packet) { return writeMoviePacket(*output_, packet); }

  const MovieComposition& composition_;
  const std::filesystem::path path_;
  std::vector<Piece> pieces_;
  const AVCodecParameters* firstVideo_ = nullptr;
  const AVCodecParameters* firstAudio_ = nullptr;
  OutputPtr output_;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  std::optional<std::int64_t> videoEnd_;
  std::optional<std::int64_t> audioEnd_;
  std::unique_ptr<FFmpegAudioEncoder> silence_;
};

// The movie this export began at `path`, removed from a descriptor of its folder opened without
// following a link in the folder's place, so that a folder swapped for a link while the export ran
// leads the removal nowhere else; only a regular file is removed.
void removeUnfinished(const std::filesystem::path& path) {
  const std::filesystem::path parent =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  struct stat st {};
  if (::fstatat(folder, path.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
    ::unlinkat(folder, path.filename().c_str(), 0);
  ::close(folder);
}

}  // namespace

std::expected<void, MediaError> ffmpeg::writePassthrough(const MovieComposition& composition,
                                                         const std::filesystem::path& output) {
  quietLogging();
  auto done = Exporter(composition, output).run();
  if (!done) removeUnfinished(output);  // no half-written movie is left behind
  return done;
}

}  // namespace vx
