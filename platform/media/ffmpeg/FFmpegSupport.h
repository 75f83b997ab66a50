#pragma once
// Error text and the encoding helpers of the media backend, with the owners of FFmpeg's objects.
// Included only by the backend's own .cpp files.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/media/FFmpegOwnership.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaTime.h"

namespace vx::ffmpeg {

// "Invalid argument" for an AVERROR code.
std::string errorText(int code);
MediaError error(MediaError::Kind kind, std::string_view what, int code);
// A failed write of a movie's file: only the reason, since the caller's sentence names the movie.
MediaError writeError(MediaError::Kind kind, int code);

// Keeps the libraries to errors on the log; their notices would flood every test and recording.
// VEXMARA_FFMPEG_LOG=warning, info, verbose or debug asks for more, the probes' messages with it.
void quietLogging();

// While one is alive on a thread, FFmpeg's messages from that thread are held back, unless
// VEXMARA_FFMPEG_LOG asked for them: a probe of hardware that is not there fails by design, and
// FFmpeg tells that failure as an error ("No VA display found for any default device."). Messages
// of other threads, real errors among them, pass as before.
class QuietProbe {
 public:
  QuietProbe();
  ~QuietProbe();
  QuietProbe(const QuietProbe&) = delete;
  QuietProbe& operator=(const QuietProbe&) = delete;
};

// Receives each packet an encoder gives out, in the encoder's time base.
using PacketSink = std::function<std::expected<void, MediaError>(AVPacket& packet)>;

// Sends `frame` (nullptr: the end) to an encoder and passes every packet it gives out to `sink`.
// `what` names the stream in errors ("video").
std::expected<void, MediaError> encodeAndDrain(AVCodecContext& encoder, AVFrame* frame, AVPacket& packet,
                                               const PacketSink& sink, std::string_view what);

// One packet into the movie being written, interleaved with the other tracks'.
std::expected<void, MediaError> writeMoviePacket(AVFormatContext& output, AVPacket& packet);
// Writes the movie's trailer and closes its file.
std::expected<void, MediaError> finishMovie(AVFormatContext& output);

// `time` − `origin`, in ticks of 1/`rate` s, rounded to the nearest.
std::int64_t ticksBetween(MediaTime origin, MediaTime time, std::int64_t rate);

// The demuxers of the movies we record and join: QuickTime and its MPEG-4 relatives.
inline constexpr const char* kMovieDemuxers = "mov,mp4,m4a,3gp,3g2,mj2";

// A movie opened for reading, its tracks described by its header; opened as `openLocalInput` opens
// a package asset, by the movie demuxers only, since recordings and their working files lie where
// other programs can write too.
std::expected<InputPtr, MediaError> openInput(const std::string& path);

// What a file that none of the demuxers recognises is told: a reader of movies names it so, a
// reader of any sound or movie says only that it could not open it, and why.
enum class UnrecognisedFile { notAMovie, couldNotOpen };

// A file from outside (a package asset) opened for reading through the file protocol only and by
// one of `demuxers` (comma-separated names), so that a playlist or a list of files dressed as a
// movie cannot make FFmpeg open other files or addresses.
std::expected<InputPtr, MediaError> openLocalInput(const std::filesystem::path& path, const char* demuxers,
                                                   UnrecognisedFile unrecognised = UnrecognisedFile::notAMovie);

}  // namespace vx::ffmpeg
