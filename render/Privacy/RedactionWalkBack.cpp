#include "render/Privacy/RedactionWalkBack.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "render/Privacy/RedactionFollow.h"
#include "render/Privacy/RedactionLookBack.h"
#include "render/Privacy/RedactionMotion.h"

namespace vx::RedactionScanner {

namespace {

// Instants closer than this are one.
constexpr double kSameInstant = 1e-6;

struct Shown {
  double at = 0;  // when the picture came on screen (the first of a stretch: when it was asked for)
  std::shared_ptr<const PixelBuffer> picture;
};

// The pictures on screen from `from` up to `to`, in order, each with the instant it came on.
std::expected<std::vector<Shown>, ExportError> picturesBetween(FrameSource& source, double from, double to) {
  std::vector<Shown> out;
  auto first = source.frame(from);
  if (!first) return std::unexpected(first.error());
  if (!*first) return out;
  out.push_back({from, *first});
  for (int i = 0; i < kMostWalkedPictures; ++i) {
    const std::optional<double> next = source.nextPictureTime();
    if (!next || *next > to + kSameInstant || !(*next > out.back().at)) break;
    auto read = source.frame(*next);
    if (!read) return std::unexpected(read.error());
    if (!*read || *read == out.back().picture) break;
    out.push_back({*next, *read});
  }
  return out;
}

}  // namespace

std::expected<std::vector<RedactionSighting>, ExportError> walkBack(FrameSource& source,
                                                                    const PixelBuffer& seen,
                                                                    const RedactionSighting& found, double t,
                                                                    double step) {
  std::vector<RedactionSighting> walked;  // newest first
  if (!seen.isValid() || step <= 0 || t <= 0) return walked;
  auto window = picturesBetween(source, std::max(0.0, t - step), t);
  if (!window) return std::unexpected(window.error());
  if (window->empty() || !(*window->back().picture == seen)) return walked;

  const Motion::LumaPlane seenPlane(seen);
  Motion::LumaPlane later(seen);
  NormalizedRect place = found.rect;
  int dx = 0;  // pixels from the place it was found in to `place`
  int dy = 0;
  bool entered = false;
  int pictures = 0;
  const auto sightingAt = [&](double at, const NormalizedRect& rect) {
    RedactionSighting s = found;
    s.t = at;
    s.rect = rect;
    s.appeared.reset();
    s.heldBefore = true;
    return s;
  };
  // The picture found on stood since it came on screen.
  if (window->back().at < t - kSameInstant) walked.push_back(sightingAt(window->back().at, place));
  std::size_t k = window->size() - 1;
  for (;;) {
    if (k == 0) {
      // Another step back, up to the first picture of this one.
      const double from = window->front().at;
      if (from <= 0 || ++pictures > kMostWalkedPictures) break;
      auto before = picturesBetween(source, std::max(0.0, from - step), from);
      if (!before) return std::unexpected(before.error());
      if (before->size() < 2 || !(*before->back().picture == *window->front().picture)) break;
      window = std::move(before);
      k = window->size() - 1;
      continue;
    }
    Motion::LumaPlane earlier(*window->at(k - 1).picture);
    // A text whose own pixels did not change stood still. One that moved did so with its
    // neighbourhood; failing that, its own ink tells where it has gone (on a bare page it is all
    // that moved); failing that, the page on one side of it does (where it comes in past an edge,
    // what lies past the edge stands still).
    std::optional<PictureShift> shift;
    if (!Motion::ownPixelsStill(later, earlier, place)) {
      const auto told = [](const std::optional<PictureShift>& s) { return s && !s->isNone(); };
      shift = Motion::shiftAround(later, earlier, place);
      if (!told(shift))
        if (const auto ink = LookBack::inkMove(seenPlane, earlier, found.rect, dx, dy))
          shift = PictureShift{static_cast<double>(ink->first) / seen.width,
                               static_cast<double>(ink->second) / seen.height};
      if (!told(shift)) shift = Motion::shiftBeside(later, earlier, place, true);
      if (!told(shift)) shift = Motion::shiftBeside(later, earlier, place, false);
    }
    // A text whose surroundings stood still was not moving in: that is the look back in place's.
    if (!shift || shift->isNone()) break;
    const auto moved = Follow::movedBy(sightingAt(0, place), *shift);
    const int stepX = static_cast<int>(std::lround(shift->dx * seen.width));
    const int stepY = static_cast<int>(std::lround(shift->dy * seen.height));
    const std::optional<NormalizedRect> part =
        moved ? LookBack::partShown(seenPlane, earlier, found.rect, dx + stepX, dy + stepY) : std::nullopt;
    if (!part) {
      entered = true;
      break;
    }
    place = moved->rect;
    dx += stepX;
    dy += stepY;
    walked.push_back(sightingAt(window->at(k - 1).at, *part));
    later = std::move(earlier);
    --k;
    ++pictures;
  }
  // Only a text that moved on the way to its place came in by moving.
  const bool moved = std::any_of(walked.begin(), walked.end(),
                                 [&](const RedactionSighting& s) { return !(s.rect == found.rect); });
  if (!moved) return std::vector<RedactionSighting>{};
  std::reverse(walked.begin(), walked.end());
  walked.front().heldBefore = false;
  if (entered) walked.front().entered = walked.front().t;
  return walked;
}

}  // namespace vx::RedactionScanner
