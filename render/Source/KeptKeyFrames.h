#pragma once
// The key-frame pictures a movie source handed out lately, kept so that a scrub coming back near
// them is answered without decoding. A kept picture answers a time when a new decode would give it:
// the latest key frame up to the tolerance after that time is the one it was decoded from, and the
// picture lies within the tolerance before it. The last key frame known is kept and answered only
// when the index tells of every frame, so an index that grows as a file is read never makes a kept
// picture stand for a later key frame. Beyond the budget the pictures farthest from the time
// last looked up go first. Any thread may use it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media/VideoTrackReader.h"
#include "render/Source/FrameSource.h"

namespace vx {

class KeptKeyFrames {
 public:
  KeptKeyFrames(KeyFrameIndex index, double toleranceBefore, double toleranceAfter, std::size_t byteBudget);

  // The kept picture that answers `seconds`, if any.
  std::optional<TimedPicture> find(double seconds);
  // Keeps `picture`, the first frame decoded for `seconds` from the key frame the reader's index
  // named for it (`keyFrameTime`); nothing is kept when the index known here names another.
  void keep(double seconds, double keyFrameTime, const TimedPicture& picture);
  // Times whose key-frame pictures are the key frames beside the one for `seconds` that are not
  // kept: the kAheadKeyFrames after it and then the one before it, or, for a scrub moving back,
  // those before it and then the one after it; nearest first.
  std::vector<double> missingAround(double seconds, bool forward = true) const;
  static constexpr std::size_t kAheadKeyFrames = 2;
  // Pictures kept (tests).
  std::size_t size() const;

 private:
  // The key frame a decode for `seconds` starts at, where the times known tell it for certain.
  std::optional<std::size_t> keyFor(double seconds) const;
  // Under mutex_.
  void trim();

  const KeyFrameIndex index_;
  const double before_;
  const double after_;
  const std::size_t budget_;

  mutable std::mutex mutex_;
  // By the key frame's place in index_.times.
  std::map<std::size_t, TimedPicture> kept_;
  std::size_t bytes_ = 0;
  double lastAsked_ = 0;
};

}  // namespace vx
