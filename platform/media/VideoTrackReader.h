#pragma once
// Reads the first video track of a movie in presentation order, one pass at a time from a chosen
// start, into upright BGRA pictures. Decoding and converting are separate steps, so frames that a
// caller reads past are never converted. Files are opened through the file protocol and the
// QuickTime, MPEG-4, CAF and WAVE demuxers only, so a file that is really a playlist or a list of
// other files cannot make the reader open anything else.

#include <expected>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "platform/media/DecodedPlanes.h"
#include "platform/media/MediaError.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

struct VideoTrackInfo {
  // Frames per second as the track states it; 0 when it does not.
  float nominalFrameRate = 0;
  // The picture as displayed: the coded size turned by the track's rotation.
  int width = 0;
  int height = 0;
  // Quarter turns, counterclockwise, that the track's display matrix applies (0…3).
  int quarterTurns = 0;
  // The movie's duration in seconds.
  double duration = 0;

  bool operator==(const VideoTrackInfo&) const = default;
};

// The key frames of a track as its file's index tells them.
struct KeyFrameIndex {
  // In order, as VideoTrackReader::keyFrameTime() gives them.
  std::vector<double> times;
  // The index tells of every frame of the track, so no key frame comes after the last of `times`
  // (a file written in fragments may hold frames its index tells of only once they are read).
  bool whole = false;
};

// One decoded frame, held without converting it; valid while its reader lives.
class DecodedVideoFrame {
 public:
  virtual ~DecodedVideoFrame() = default;
  // Presentation time in seconds; NaN when the container gives none.
  virtual double time() const = 0;
  // The decoder's word that the frame was decoded from itself alone, whole: the first frame of a
  // pass that started at a key frame the decoder could start from.
  virtual bool isKeyFrame() const { return false; }
};

class VideoTrackReader {
 public:
  // What a reader is for. Long passes decode several frames at once on many threads; single
  // pictures come sooner from a decoder that hands each frame out as soon as it is done; passes
  // that run side by side, one reader for each core, decode on the calling thread alone.
  enum class Use { passes, stills, sideBySidePasses };

  // Fails with `noTrack` when the file holds no video track.
  static std::expected<std::unique_ptr<VideoTrackReader>, MediaError> open(const std::filesystem::path& path,
                                                                           Use use = Use::passes);
  virtual ~VideoTrackReader() = default;

  virtual const VideoTrackInfo& info() const = 0;

  // Starts a pass whose first frame is the one on screen at `seconds` (the first frame of the
  // track for 0 or less); nothing comes when `seconds` is past the last frame.
  virtual std::expected<void, MediaError> start(double seconds) = 0;
  // Starts a pass at the key frame at or before `seconds`.
  virtual std::expected<void, MediaError> startAtKeyFrame(double seconds) = 0;
  // The pass's next frame; nullptr at the end of the track, when the track cannot be read further
  // (the end as far as the caller is concerned), or when no pass is running.
  virtual std::unique_ptr<DecodedVideoFrame> next() = 0;
  // Ends the pass.
  virtual void cancel() = 0;
  // Lets the pass leave undecoded the frames that are off screen by `seconds` and that no other
  // frame is decoded from; every frame that can be on screen then or later still comes. Holds
  // until the next start.
  virtual void skipUnshownBefore(double /*seconds*/) {}
  // The time of the latest key frame at or before `seconds` as the file's index tells it (a
  // start there decodes from that key frame); NaN when the index does not tell.
  virtual double keyFrameTime(double /*seconds*/) const { return std::numeric_limits<double>::quiet_NaN(); }
  // Every key frame the index tells of; none when it tells nothing.
  virtual KeyFrameIndex keyFrameIndex() const { return {}; }

  // Converts a frame of this reader into `into`, which holds info().width × info().height.
  virtual std::expected<void, MediaError> convert(const DecodedVideoFrame& frame, PixelBuffer& into) = 0;
  // The frame's own planes, without converting them, where they are 8-bit 4:2:0 of the track's
  // size and need no turning; nothing otherwise (convert() then gives the picture). The planes
  // stay valid while the result is held, after the frame and the reader have gone.
  virtual std::shared_ptr<const DecodedPlanes> planes(const DecodedVideoFrame&) { return nullptr; }
};

}  // namespace vx
