#include "core/Director/CameraDirector/ShotPlanner.h"

#include <algorithm>
#include <optional>

#include "core/Director/CameraDirector/StyleLayout.h"

namespace vx::ShotPlanner {

namespace {

// A beat where a face is seen less often than this does not show the camera.
constexpr double kLeastFaceVisible = 0.4;
// A shot is short only when it falls this far below the minimum, so one of exactly the minimum is not.
constexpr double kShortTolerance = 0.000000001;

constexpr std::string_view kNoSpeech = "No speech found: keeping you on screen";
constexpr std::string_view kNoFace = " \u00B7 no face in frame";

PlannedShot shotFor(const ClassifiedBeat& c, CameraDirectorStyle style) {
  PlannedShot shot{c.beat.range.start, c.beat.range.end(), layout(style, c.intent, c.beat.isSpeaking()),
                   c.intent, c.reason};
  if (shot.scene != SceneLayout::screenOnly && c.beat.faceVisible &&
      *c.beat.faceVisible < kLeastFaceVisible) {
    shot.scene = SceneLayout::screenOnly;
    shot.reason += kNoFace;
  }
  return shot;
}

// The shortest shot below the style's minimum, the earliest on a tie.
std::optional<std::size_t> shortest(const std::vector<PlannedShot>& shots, double minimum) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const double d = shots[i].duration();
    if (d < minimum - kShortTolerance && (!found || d < shots[*found].duration())) found = i;
  }
  return found;
}

void foldShortShots(std::vector<PlannedShot>& shots, double minimum) {
  while (shots.size() >= 2) {
    const auto found = shortest(shots, minimum);
    if (!found) return;
    const std::size_t i = *found;
    std::size_t partner = 0;
    if (i == 0) {
      partner = 1;
    } else if (i + 1 == shots.size()) {
      partner = i - 1;
    } else {
      partner = shots[i - 1].duration() >= shots[i + 1].duration() ? i - 1 : i + 1;
    }
    PlannedShot& into = shots[partner];
    into.start = std::min(into.start, shots[i].start);
    into.end = std::max(into.end, shots[i].end);
    shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
    mergeAlike(shots);
  }
}

}  // namespace

void mergeAlike(std::vector<PlannedShot>& shots) {
  std::vector<PlannedShot> merged;
  merged.reserve(shots.size());
  for (PlannedShot& shot : shots) {
    if (merged.empty() || merged.back().scene != shot.scene) {
      merged.push_back(std::move(shot));
      continue;
    }
    PlannedShot& last = merged.back();
    last.end = shot.end;
    if (priority(shot.intent) > priority(last.intent)) {
      last.intent = shot.intent;
      last.reason = std::move(shot.reason);
    }
  }
  shots = std::move(merged);
}

std::vector<PlannedShot> plan(std::span<const ClassifiedBeat> beats, CameraDirectorStyle style) {
  if (beats.empty()) return {};
  const bool spoken =
      std::any_of(beats.begin(), beats.end(), [](const ClassifiedBeat& c) { return c.beat.isSpeaking(); });
  if (!spoken)
    return {{beats.front().beat.range.start, beats.back().beat.range.end(), silentLayout(style),
             ShotIntent::idle, std::string(kNoSpeech)}};

  std::vector<PlannedShot> shots;
  shots.reserve(beats.size());
  for (const ClassifiedBeat& c : beats) shots.push_back(shotFor(c, style));
  mergeAlike(shots);
  foldShortShots(shots, minimumShot(style));
  return shots;
}

}  // namespace vx::ShotPlanner
