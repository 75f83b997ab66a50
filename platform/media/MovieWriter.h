#pragma once
// Writes one QuickTime or MPEG-4 movie from timed samples: inputs are added and the file started, then a
// session maps source times to the movie's zero, samples are appended while the inputs are ready,
// and finishing closes the file in the background.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/EncoderSettings.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaSample.h"
#include "platform/media/MediaTime.h"

namespace vx {

enum class MovieFileType { quickTime, mpeg4 };

// The encoder a video input opened with: its name in FFmpeg ("libx264", "h264_vaapi"), and why the
// hardware encoders before it were passed over ("h264_vaapi: no VAAPI device (...)"), empty when
// none was.
struct VideoEncoderChoice {
  std::string name;
  bool isHardware = false;
  std::string passedOver;
  bool operator==(const VideoEncoderChoice&) const = default;
};

struct MovieFileOptions {
  MovieFileType type = MovieFileType::quickTime;
  // The index moves before the media ("faststart"), so that playback can begin while the rest of
  // the file is still arriving. Costs one more pass over the file when it is finished.
  bool optimizeForNetworkUse = false;
  // Above 0: the movie is written as fragments of about this many seconds (a new one at each video
  // key frame too), each put on the disk as it is made, so that a file cut off at any byte (the
  // program killed, the disk failed) stays readable up to its last whole fragment; the first goes
  // out as soon as every track has its first sample. 0: one index at the end.
  double fragmentSeconds = 0;
  bool operator==(const MovieFileOptions&) const = default;
};

class MovieWriter {
 public:
  enum class Status { unknown, writing, completed, failed, cancelled };

  virtual ~MovieWriter() = default;

  virtual const std::filesystem::path& outputPath() const = 0;
  virtual Status status() const = 0;
  // What made the status failed.
  virtual std::optional<MediaError> error() const = 0;

  // Before startWriting() only, at most one each.
  virtual std::expected<void, MediaError> addVideoInput(const VideoSettings& settings) = 0;
  virtual std::expected<void, MediaError> addAudioInput(const AudioSettings& settings) = 0;
  virtual bool hasAudioInput() const = 0;

  // Opens the encoders and creates the file.
  virtual std::expected<void, MediaError> startWriting() = 0;
  // Source time `start` becomes time zero of the movie; samples before it are left out.
  virtual void startSession(MediaTime start) = 0;

  // Whether an input takes another sample now. Inputs never block: a sample that comes while its
  // input is busy is the caller's to drop.
  virtual bool isReadyForVideo() const = 0;
  virtual bool isReadyForAudio() const = 0;
  // True when the sample was taken.
  virtual bool appendVideo(const VideoSample& sample) = 0;
  virtual bool appendAudio(const AudioSample& sample) = 0;

  // For producers that must not drop samples: blocks until the input is ready, the writer stops
  // writing (failed, cancelled or finishing) or `timeout` passes; answers whether it is ready.
  // A failed writer so never leaves a producer waiting.
  virtual bool waitUntilReadyForVideo(std::chrono::milliseconds timeout) const;
  virtual bool waitUntilReadyForAudio(std::chrono::milliseconds timeout) const;

  // Once writing has started: the planar layout a video sample may come in so that the encoder
  // takes it without converting it; none when only BGRA pictures are taken.
  virtual std::optional<PlanarPicture::Format> planarVideoFormat() const { return std::nullopt; }
  // Frames taken but left out unencoded for having waited too long for a busy encoder (a movie
  // written in fragments only, which records as things happen).
  virtual std::int64_t lateVideoFrames() const { return 0; }
  // Frames of the movie on the disk so far, readable there even if the program died now: those of
  // the fragments a movie written in fragments has closed and synced, every frame once the file is
  // finished. A process that outlives nothing it counts (a checkpoint) counts these.
  virtual std::int64_t videoFramesOnDisk() const { return 0; }
  // Once writing has started: the video input's encoder.
  virtual std::optional<VideoEncoderChoice> videoEncoder() const { return std::nullopt; }

  // Ends the inputs, cuts the movie at source time `end` and closes the file without waiting for it;
  // `done` runs with the final status on the writer's own thread once the file is closed. The
  // writer may be released before that happens.
  virtual void finishWriting(MediaTime end, std::function<void(Status)> done) = 0;
  // Stops writing and leaves the file as it is.
  virtual void cancelWriting() = 0;
};

// A writer of a QuickTime movie at `path`. Nothing is created until startWriting().
using MovieWriterFactory =
    std::function<std::expected<std::unique_ptr<MovieWriter>, MediaError>(const std::filesystem::path& path)>;

std::expected<std::unique_ptr<MovieWriter>, MediaError> makeMovieWriter(const std::filesystem::path& path);
// A QuickTime movie written in fragments of kRecordingFragmentSeconds: what a recording writes, so
// that an interruption loses only the last moments (the open fragment and what the encoder holds).
inline constexpr double kRecordingFragmentSeconds = 0.5;
std::expected<std::unique_ptr<MovieWriter>, MediaError> makeRecordingMovieWriter(
    const std::filesystem::path& path);
// The same with the container and its layout chosen. An MPEG-4 file takes no ProRes: such a
// video input is rejected.
std::expected<std::unique_ptr<MovieWriter>, MediaError> makeMovieFileWriter(const std::filesystem::path& path,
                                                                            const MovieFileOptions& options);

// Whether a hardware HEVC encoder (VAAPI or NVENC) opens on this machine; asked once per process.
// Writers then encode HEVC with it, and with the software encoder otherwise (H.264 likewise with
// VAAPI, or libx264).
bool hasHardwareHEVCEncoder();

}  // namespace vx
