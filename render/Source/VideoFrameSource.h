#pragma once
// Decodes the video track of one recorded movie (the screen or the camera recording) into BGRA
// pictures, answering which frame is on screen at a source time for a caller that mostly moves
// forward. It reads on in order and starts a new reader only for an earlier time or a time beyond
// the next key frame, decoding only the frames that the one shown needs. Not synchronised: each
// owner calls frame() and cancel() from one thread at a time.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/Util/RectF.h"
#include "platform/media/VideoTrackReader.h"
#include "render/Source/FrameSource.h"
#include "render/Source/KeptKeyFrames.h"

namespace vx {

class PixelBufferPool;
class SerialQueue;

class VideoFrameSource final : public FrameSource {
 public:
  // Opens a reader of the movie; the source opens one for its passes and one for stills (key-frame
  // pictures) when they are first asked for.
  using ReaderFactory = std::function<std::expected<std::unique_ptr<VideoTrackReader>, MediaError>(
      const std::filesystem::path&, VideoTrackReader::Use)>;

  // Fails with noVideoTrack when the movie has no video track, and with readerFailed when it cannot
  // be opened or read.
  static std::expected<std::unique_ptr<VideoFrameSource>, ExportError> open(const std::filesystem::path& url);
  static std::expected<std::unique_ptr<VideoFrameSource>, ExportError> open(const std::filesystem::path& url,
                                                                            const ReaderFactory& makeReader);
  ~VideoFrameSource() override;
  VideoFrameSource(const VideoFrameSource&) = delete;
  VideoFrameSource& operator=(const VideoFrameSource&) = delete;

  // The movie's file.
  const std::filesystem::path& asset() const { return asset_; }
  const VideoTrackInfo& track() const { return track_; }
  float nominalFrameRate() const { return track_.nominalFrameRate; }
  // As displayed: a movie turned to portrait reports portrait sides, and its pictures have them.
  SizeF naturalSize() const {
    return {static_cast<double>(track_.width), static_cast<double>(track_.height)};
  }
  double duration() const { return track_.duration; }

  // Fails only when a reader has to start and cannot. A negative time has no picture and leaves
  // the reader where it is.
  std::expected<std::shared_ptr<const PixelBuffer>, ExportError> frame(double seconds) override;
  // The frame frame() would give, as its planes where the reader offers them (nothing is
  // converted then), or as that picture.
  std::expected<SourcePicture, ExportError> framePlanes(double seconds);
  void cancel() override;
  std::optional<double> nextPictureTime() const override;
  TimedPicture keyFramePicture(double seconds) override;
  std::optional<TimedPicture> keptKeyFramePicture(double seconds) override;
  // Decodes the key frames beside the one for `seconds` on a worker of low priority with a reader
  // of its own, and keeps their pictures: those ahead of a scrub first, in the direction it moved
  // since the ask before. A newer ask replaces one not yet begun. The reader keyFramePicture()
  // uses is opened there too when it is not yet.
  void keepKeyFramesNear(double seconds) override;
  static constexpr const char* kNearQueueLabel = "com.vexmara.preview.keyframes";

  // Reader restarts: a new reader begins this long before the wanted time (or at a key frame
  // within it), so that the wanted frame is among the first decoded. A wanted time ahead of what
  // has been read is decoded through unless the index tells of a key frame more than kPreRoll
  // beyond what has been read; where it tells nothing or the reader is at the end, unless it lies
  // more than kJumpLimit ahead.
  static constexpr double kPreRoll = 0.05;
  static constexpr double kJumpLimit = 0.75;
  // How far from the wanted time a key-frame picture may be.
  static constexpr double kKeyFrameToleranceBefore = 1.0;
  static constexpr double kKeyFrameToleranceAfter = 0.5;
  // The key-frame pictures kept for scrubs that come back near them: sixteen 1080p pictures, about
  // sixteen seconds of a recording around the playhead.
  static constexpr std::size_t kKeptKeyFrameBytes = std::size_t{16} * 1920 * 1080 * 4;

 private:
  VideoFrameSource(std::filesystem::path asset, ReaderFactory makeReader,
                   std::unique_ptr<VideoTrackReader> reader);

  std::expected<void, ExportError> startReader(double start);
  // Whether reaching `seconds` takes a new reader rather than reading on.
  bool needsNewReader(double seconds) const;
  // Where a new reader for `seconds` begins.
  double startTime(double seconds) const;
  // Reads on to the frame on screen at `seconds`, which becomes the last frame.
  std::expected<void, ExportError> advance(double seconds);
  // The shown frame as a picture, converted once.
  std::shared_ptr<const PixelBuffer> lastPicture();
  std::shared_ptr<const PixelBuffer> picture(VideoTrackReader& reader, std::unique_ptr<PixelBufferPool>& pool,
                                             const DecodedVideoFrame& frame);
  // The key-frame picture for `wanted`, decoded with `reader`, and kept when it may be.
  TimedPicture decodeKeyFrame(VideoTrackReader& reader, std::unique_ptr<PixelBufferPool>& pool, double wanted);
  // On the worker of keepKeyFramesNear().
  void decodeNear();

  const std::filesystem::path asset_;
  const ReaderFactory makeReader_;
  const VideoTrackInfo track_;

  std::unique_ptr<VideoTrackReader> reader_;
  std::unique_ptr<PixelBufferPool> pool_;
  bool reading_ = false;
  std::unique_ptr<DecodedVideoFrame> pending_;
  double pendingTime_ = -1;
  std::unique_ptr<DecodedVideoFrame> last_;
  std::shared_ptr<const PixelBuffer> lastPicture_;
  std::shared_ptr<const DecodedPlanes> lastPlanes_;
  double lastTime_ = -1;
  double readerStartTime_ = 0;
  bool finished_ = false;

  // The key-frame reader, used apart from the one above.
  std::mutex keyFrameMutex_;
  std::unique_ptr<VideoTrackReader> keyFrameReader_;
  std::unique_ptr<PixelBufferPool> keyFramePool_;
  KeptKeyFrames kept_;

  // The key frames near a scrub, decoded apart from both readers above.
  std::mutex nearMutex_;
  std::optional<double> nearWanted_;
  // The time of the ask before, and whether the scrub moved on from it rather than back.
  double nearLast_ = 0;
  bool nearForward_ = true;
  bool nearQueued_ = false;
  bool nearStopping_ = false;
  std::unique_ptr<VideoTrackReader> nearReader_;
  std::unique_ptr<PixelBufferPool> nearPool_;
  // Made on the first ask; stopped first.
  std::unique_ptr<SerialQueue> nearQueue_;
};

}  // namespace vx
