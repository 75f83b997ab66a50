#include "app/Recorder/RecorderBarMotion.h"

#include <algorithm>

namespace vx {

double BarSpringValue::at(double now) const {
  if (from == to) return to;
  return from + (to - from) * RecorderBarStates::spring(now - start);
}

void BarSpringValue::aim(double target, double now) {
  if (target == to) return;
  from = at(now);
  to = target;
  start = now;
}

void BarSpringValue::jump(double value) { from = to = value; }

bool BarSpringValue::isMoving(double now) const {
  return from != to && !(now - start >= RecorderBarStates::kBarSpringSeconds);
}

void RecorderBarMotion::moveTo(const BarRow& row, std::optional<bool> paused, double now, bool animated) {
  const bool jump = !animated || !started_;
  started_ = true;
  target_ = row;
  std::vector<Track> next;
  next.reserve(row.parts.size() + tracks_.size());
  for (const PlacedBarPart& placed : row.parts) {
    auto old = std::find_if(tracks_.begin(), tracks_.end(),
                            [&](const Track& track) { return track.part == placed.part; });
    Track track{placed.part, placed.width, {}, {}, false};
    if (jump) {
      track.x.jump(placed.x);
      track.opacity.jump(1);
    } else if (old != tracks_.end()) {
      // Staying, or back while still on its way out: from where it is.
      track.x = old->x;
      track.x.aim(placed.x, now);
      track.opacity = old->opacity;
      track.opacity.aim(1, now);
    } else {
      track.x.jump(placed.x);
      track.opacity.jump(0);
      track.opacity.aim(1, now);
    }
    if (old != tracks_.end()) tracks_.erase(old);
    next.push_back(track);
  }
  if (!jump) {
    // What is left of the old row fades out where it is shown now.
    for (Track& track : tracks_) {
      track.going = true;
      track.x.jump(track.x.at(now));
      track.opacity.aim(0, now);
      next.push_back(track);
    }
  }
  tracks_ = std::move(next);
  if (jump) {
    width_.jump(row.width);
    if (paused) paused_.jump(*paused ? 1 : 0);
  } else {
    width_.aim(row.width, now);
    if (paused) paused_.aim(*paused ? 1 : 0, now);
  }
  settle(now);
}

std::vector<BarPartFrame> RecorderBarMotion::frames(double now) const {
  std::vector<BarPartFrame> frames;
  frames.reserve(tracks_.size());
  for (const Track& track : tracks_) {
    if (track.going && !track.opacity.isMoving(now)) continue;
    frames.push_back(BarPartFrame{track.part, track.x.at(now), track.width,
                                  std::clamp(track.opacity.at(now), 0.0, 1.0), track.going});
  }
  return frames;
}

double RecorderBarMotion::width(double now) const { return width_.at(now); }

double RecorderBarMotion::pausedLook(double now) const { return std::clamp(paused_.at(now), 0.0, 1.0); }

bool RecorderBarMotion::isMoving(double now) const {
  if (width_.isMoving(now) || paused_.isMoving(now)) return true;
  return std::any_of(tracks_.begin(), tracks_.end(), [now](const Track& track) {
    return track.x.isMoving(now) || track.opacity.isMoving(now);
  });
}

void RecorderBarMotion::settle(double now) {
  std::erase_if(tracks_, [now](const Track& track) { return track.going && !track.opacity.isMoving(now); });
}

}  // namespace vx
