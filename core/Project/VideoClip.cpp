#include "core/Project/VideoClip.h"

#include <utility>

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
  c.start = r.required<double>("start");
  c.sourceStart = r.required<double>("sourceStart");
  c.duration = r.required<double>("duration");
  c.speed = r.required<double>("speed");
  c.transitionIn = r.required<double>("transitionIn");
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
