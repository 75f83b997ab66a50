#include "platform/media/ffmpeg/FFmpegSupport.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/media/FileFailureReason.h"
#include "platform/media/MediaLogging.h"

extern "C" {
#include <libavutil/log.h>
}

namespace vx::ffmpeg {

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

namespace {

// FFmpeg passes the system's error numbers on negated; its own codes lie far outside their range.
constexpr int kLargestSystemError = 4095;

std::optional<int> systemError(int code) {
  if (code < 0 && code >= -kLargestSystemError) return AVUNERROR(code);
  return std::nullopt;
}

}  // namespace

MediaError error(MediaError::Kind kind, std::string_view what, int code) {
  // A full or read-only disk is told apart from other failures: a recording stops on it rather than
  // going on. The system's failures read as the export's do: where, and why once.
  if (const std::optional<int> system = systemError(code)) {
    MediaError::Kind told = kind;
    if (isOutOfSpace(*system)) told = MediaError::Kind::noSpace;
    if (isReadOnlyDisk(*system)) told = MediaError::Kind::readOnlyDisk;
    return MediaError(told, fileFailure(what, *system));
  }
  return MediaError(kind, fmt::format("{} ({})", what, errorText(code)));
}

MediaError writeError(MediaError::Kind kind, int code) {
  const std::optional<int> system = systemError(code);
  if (system && isOutOfSpace(*system))
    return MediaError(MediaError::Kind::noSpace, fileFailureReason(*system));
  if (system && isReadOnlyDisk(*system))
    return MediaError(MediaError::Kind::readOnlyDisk, fileFailureReason(*system));
  return MediaError(kind, system ? fileFailureReason(*system) : errorText(code));
}

namespace {

// The level VEXMARA_FFMPEG_LOG asks for; errors only when it is unset or names no level.
int askedLogLevel() {
  const char* asked = std::getenv(kFFmpegLogVariable);
  if (!asked) return AV_LOG_ERROR;
  const std::string_view name(asked);
  for (const auto& [level, word] : {std::pair{AV_LOG_WARNING, "warning"}, std::pair{AV_LOG_INFO, "info"},
                                    std::pair{AV_LOG_VERBOSE, "verbose"}, std::pair{AV_LOG_DEBUG, "debug"}}) {
    if (name == word) return level;
  }
  return AV_LOG_ERROR;
}

std::atomic<bool> probesSpeak = false;
thread_local int quietProbes = 0;

void logUnlessProbing(void* context, int level, const char* format, va_list arguments) {
  if (quietProbes > 0 && !probesSpeak.load(std::memory_order_relaxed)) return;
  av_log_default_callback(context, level, format, arguments);
}

}  // namespace

void quietLogging() {
  static const bool once = [] {
    const int level = askedLogLevel();
    probesSpeak = level > AV_LOG_ERROR;
    av_log_set_level(level);
    av_log_set_callback(logUnlessProbing);
    return true;
  }();
  (void)once;
}

QuietProbe::QuietProbe() {
  quietLogging();
  ++quietProbes;
}

QuietProbe::~QuietProbe() { --quietProbes; }

std::expected<void, MediaError> encodeAndDrain(AVCodecContext& encoder, AVFrame* frame, AVPacket& packet,
                                               const PacketSink& sink, std::string_view what) {
  if (const int rc = avcodec_send_frame(&encoder, frame);
      rc < 0 && !(frame == nullptr && rc == AVERROR_EOF)) {
    return std::unexpected(
        error(MediaError::Kind::encoderFailed, fmt::format("the {} encoder refused a sample", what), rc));
  }
  for (;;) {
    const int rc = avcodec_receive_packet(&encoder, &packet);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
    if (rc < 0)
      return std::unexpected(
          error(MediaError::Kind::encoderFailed, fmt::format("{} encoding failed", what), rc));
    auto sent = sink(packet);
    av_packet_unref(&packet);
    if (!sent) return sent;
  }
}

std::expected<void, MediaError> writeMoviePacket(AVFormatContext& output, AVPacket& packet) {
  if (const int rc = av_interleaved_write_frame(&output, &packet); rc < 0) {
    return std::unexpected(writeError(MediaError::Kind::writeFailed, rc));
  }
  return {};
}

std::expected<void, MediaError> finishMovie(AVFormatContext& output) {
  if (const int rc = av_write_trailer(&output); rc < 0) {
    return std::unexpected(writeError(MediaError::Kind::writeFailed, rc));
  }
  if (const int rc = avio_closep(&output.pb); rc < 0) {
    return std::unexpected(writeError(MediaError::Kind::fileFailed, rc));
  }
  return {};
}

std::int64_t ticksBetween(MediaTime origin, MediaTime time, std::int64_t rate) {
  const __int128 num = (static_cast<__int128>(time.value) * origin.timescale -
                        static_cast<__int128>(origin.value) * time.timescale) *
                       rate;
  const __int128 den = static_cast<__int128>(time.timescale) * origin.timescale;
  const __int128 half = den / 2;
  return static_cast<std::int64_t>((num >= 0 ? num + half : num - half) / den);
}

std::expected<InputPtr, MediaError> openInput(const std::string& path) {
  // QuickTime headers describe every track; probing the streams would decode frames of each file.
  return openLocalInput(path, kMovieDemuxers);
}

std::expected<InputPtr, MediaError> openLocalInput(const std::filesystem::path& path, const char* demuxers,
                                                   UnrecognisedFile unrecognised) {
  quietLogging();
  const std::string name = path.filename().string();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", demuxers, 0);
  AVFormatContext* raw = nullptr;
  // The protocol is named, so that a file name with a colon is not read as an address.
  const int rc = avformat_open_input(&raw, ("file:" + path.string()).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (unrecognised == UnrecognisedFile::notAMovie && (rc == AVERROR(EINVAL) || rc == AVERROR_INVALIDDATA)) {
    return std::unexpected(
        MediaError(MediaError::Kind::readFailed, fmt::format("{} is not a movie file", name)));
  }
  if (rc < 0)
    return std::unexpected(error(MediaError::Kind::readFailed, fmt::format("{} did not open", name), rc));
  return InputPtr(raw);
}

}  // namespace vx::ffmpeg
