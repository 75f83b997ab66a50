#include "core/Director/CameraDirector/Beat.h"

#include "core/Metadata/Hashing.h"

std::size_t std::hash<vx::Beat>::operator()(const vx::Beat& beat) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::TimeRange>{}(beat.range);
  combine(seed, ofDouble(beat.speech));
  combine(seed, ofText(beat.text));
  combine(seed, std::hash<int>{}(beat.clicks));
  combine(seed, std::hash<int>{}(beat.keys));
  combine(seed, ofDouble(beat.cursorTravel));
  combine(seed, beat.faceVisible ? ofDouble(*beat.faceVisible) : 1);
  combine(seed, beat.lookingAtCamera ? ofDouble(*beat.lookingAtCamera) : 1);
  combine(seed, beat.startsWithSceneChange ? 1 : 0);
  return seed;
}
