#include "core/Project/AudioClipSplitting.h"

#include "core/Project/Timeline.h"

namespace vx::AudioClipSplitting {

std::vector<AudioClip> split(const AudioClip& clip, std::initializer_list<double> points) {
  const double end = clip.start + clip.duration;
  std::vector<AudioClip> pieces{clip};
  for (double point : points) {
    AudioClip& last = pieces.back();
    if (!(point - last.start > Timeline::kSplitMargin && end - point > Timeline::kSplitMargin)) continue;
    AudioClip next = last;
    next.id = UUID::random();
    next.fadeIn = 0;
    next.start = point;
    next.sourceStart = clip.sourceStart + (point - clip.start) * clip.speed;
    next.duration = end - point;
    last.fadeOut = 0;
    last.duration = point - last.start;
    pieces.push_back(std::move(next));
  }
  return pieces;
}

}  // namespace vx::AudioClipSplitting
