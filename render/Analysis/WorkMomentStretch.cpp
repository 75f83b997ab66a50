#include "render/Analysis/WorkMomentStretch.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "core/Director/CoarsePicture.h"
#include "render/Analysis/MovieSampler.h"

namespace vx::WorkMomentStretch {

namespace {

// A frame's time for ordering; a frame without one counts as due at once.
double timeOf(const DecodedVideoFrame& frame) {
  const double t = frame.time();
  return std::isnan(t) ? -std::numeric_limits<double>::infinity() : t;
}

CoarsePicture coarseOf(VideoTrackReader& reader, const DecodedVideoFrame& frame,
                       std::optional<PixelBuffer>& converted) {
  if (const auto planes = reader.planes(frame); planes && planes->isValid()) {
    return CoarsePicture::fromPlanes(planes->plane(0), planes->bytesPerRow[0], planes->plane(1),
                                     planes->bytesPerRow[1], planes->plane(2), planes->bytesPerRow[2],
                                     planes->width, planes->height);
  }
  if (!converted) converted = PixelBuffer::make(reader.info().width, reader.info().height);
  if (!reader.convert(frame, *converted)) return {};
  return CoarsePicture::fromBGRA(converted->bytes, converted->bytesPerRow, converted->width,
                                 converted->height);
}

class Pass {
 public:
  Pass(VideoTrackReader& reader, Reading reading) : reader_(reader), reading_(reading) {}

  // Brings the pass to `target`; false when a key frame it started from did not decode as one.
  bool reach(double target) {
    if (!underway_) {
      underway_ = true;
      if (reading_ == Reading::fromKeyFrames) {
        if (!jump(target)) return false;
      } else if (reader_.start(0)) {
        ahead_ = reader_.next();
      }
    } else if (reading_ != Reading::forward) {
      // A key frame past every frame read so far: what lies before it is never shown at `target`.
      const double readTo = ahead_   ? timeOf(*ahead_)
                            : shown_ ? timeOf(*shown_)
                                     : -std::numeric_limits<double>::infinity();
      if (reader_.keyFrameTime(target) > readTo && !jump(target)) return false;
    }
    reader_.skipUnshownBefore(target);
    while (ahead_ && timeOf(*ahead_) <= target) {
      shown_ = std::move(ahead_);
      ahead_ = reader_.next();
    }
    return true;
  }

  // The frame on screen at `time`, once the pass has reached it; a time before the track's first
  // frame takes that frame when it comes soon enough.
  const DecodedVideoFrame* frameAt(double time) const {
    if (shown_) return shown_.get();
    if (ahead_ && timeOf(*ahead_) - time <= MovieSampler::kTolerance) return ahead_.get();
    return nullptr;
  }

 private:
  // Starts at the key frame before `target`. The demuxer may choose an earlier one (its index
  // tells the times frames are decoded at, not shown at); false unless the decoder's first frame
  // is a key frame it decoded whole, at or before `target`, so that every frame from there on
  // comes as in a pass from the first.
  bool jump(double target) {
    shown_.reset();
    ahead_.reset();
    if (!reader_.startAtKeyFrame(target)) return false;
    ahead_ = reader_.next();
    return ahead_ && ahead_->isKeyFrame() && timeOf(*ahead_) <= target;
  }

  VideoTrackReader& reader_;
  Reading reading_;
  bool underway_ = false;
  // The last frame at or before the latest time reached, and the first frame after it.
  std::unique_ptr<DecodedVideoFrame> shown_, ahead_;
};

}  // namespace

Outcome read(VideoTrackReader& reader, WorkMomentFinder& finder, Reading reading, std::stop_token stop) {
  Pass pass(reader, reading);
  std::optional<PixelBuffer> converted;
  for (const double t : finder.pictureTimes()) {
    if (stop.stop_requested()) return Outcome::stopped;
    if (!finder.looksAtNext()) {
      finder.see(nullptr);
      continue;
    }
    if (!pass.reach(t + MovieSampler::kTimeSlack)) return Outcome::inexact;
    const DecodedVideoFrame* frame = pass.frameAt(t);
    const CoarsePicture picture = frame ? coarseOf(reader, *frame, converted) : CoarsePicture{};
    finder.see(picture.cells.empty() ? nullptr : &picture);
  }
  return Outcome::read;
}

}  // namespace vx::WorkMomentStretch
