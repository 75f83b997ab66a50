#include "core/Project/VideoClip.h"

#include <utility>

#include "core/Project/DocumentTime.h"
#include "core/Project/RippleEditing.h"

namespace vx {

VideoClip::VideoClip(UUID id, std::string asset, double start, double sourceStart, double duration,
                     double speed, double transitionIn, bool isMuted)
    : id(id),
      asset(std::move(asset)),
      start(start),
      sourceStart(sourceStart),
      duration(duration > 0 ? duration : 0),
      speed(speed > kMinimumSpeed ? speed : kMinimumSpeed),
      transitionIn(transitionIn),
      isMuted(isMuted) {}

VideoClip VideoClip::decode(const JSONReader& r) {
  VideoClip c;
  c.id = r.required<UUID>("id");
  c.asset = r.required<std::string>("asset");
  // Times within a day and the editor's speeds: the timeline's length sizes what is computed
  // over it (slots, plans), so a wild number is refused here rather than met there.
  c.start = DocumentTime::required(r, "start");
  c.sourceStart = DocumentTime::required(r, "sourceStart");
  c.duration = DocumentTime::required(r, "duration");
  c.speed = DocumentTime::requiredRate(r, "speed", RippleEditing::kSlowestSpeed, RippleEditing::kFastestSpeed);
  c.transitionIn = DocumentTime::required(r, "transitionIn");
  c.isMuted = r.required<bool>("isMuted");
  return c;
}

void VideoClip::encode(JSONWriter& w) const {
  w.set("id", id);
  w.set("asset", asset);
  w.set("start", start);
  w.set("sourceStart", sourceStart);
  w.set("duration", duration);
  w.set("speed", speed);
  w.set("transitionIn", transitionIn);
  w.set("isMuted", isMuted);
}

}  // namespace vx
