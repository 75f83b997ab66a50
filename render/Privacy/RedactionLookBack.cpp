#include "render/Privacy/RedactionLookBack.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace vx::RedactionScanner::LookBack {

namespace {

// A pixel this far from its box's ground (luma) is ink.
constexpr int kInk = 48;
// Ink of the earlier frame this close to the later one's is the same ink.
constexpr int kSameInk = 32;
// A share of the text's ink in place shows part of it; this share of the earlier frame's ink
// being other than the text's shows something else.
constexpr double kPartShare = 0.05;
constexpr double kOtherShare = 0.25;
// A text moving into view shows some of it while this share of its ink (and a few pixels at least)
// stands where the move puts it: the first rows that came past the edge.
constexpr double kAnyShare = 0.01;
constexpr long long kFewestInkPixels = 3;
// A move of a text's own ink is told where it puts this many times as much of it in place as
// standing still does.
constexpr double kClearlyMoreInk = 2;

}  // namespace

namespace {

// How much of the text's ink in `box` of `seen` an earlier picture shows `dx`, `dy` pixels away,
// and how much of that picture's ink there is other than the text's.
struct InkCount {
  long long textInk = 0;
  long long inPlace = 0;
  long long earlierInk = 0;
  long long other = 0;
  // The rows of `seen` (pixels, half-open) that hold the text's ink, and those of it in place.
  int inkTop = 0, inkBottom = 0;
  int inPlaceTop = 0, inPlaceBottom = 0;
};

InkCount countInk(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier, const NormalizedRect& box,
                  int dx, int dy) {
  InkCount out;
  if (seen.width() == 0 || seen.width() != earlier.width() || seen.height() != earlier.height()) return out;
  const int w = seen.width();
  const int h = seen.height();
  const int x0 = std::clamp(static_cast<int>(std::floor(box.x * w)), 0, w);
  const int y0 = std::clamp(static_cast<int>(std::floor(box.y * h)), 0, h);
  const int x1 = std::clamp(static_cast<int>(std::ceil((box.x + box.width) * w)), 0, w);
  const int y1 = std::clamp(static_cast<int>(std::ceil((box.y + box.height) * h)), 0, h);
  if (x1 <= x0 || y1 <= y0) return out;
  // The ground is what most of a text's box shows.
  std::vector<int> values;
  values.reserve(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) values.push_back(seen.at(x, y));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                   values.end());
  const int ground = values[values.size() / 2];
  out.inkTop = out.inPlaceTop = y1;
  out.inkBottom = out.inPlaceBottom = y0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const int later = seen.at(x, y);
      const bool onEarlier = x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h;
      if (std::abs(later - ground) > kInk) {
        ++out.textInk;
        out.inkTop = std::min(out.inkTop, y);
        out.inkBottom = std::max(out.inkBottom, y + 1);
        if (onEarlier && std::abs(later - earlier.at(x + dx, y + dy)) <= kSameInk) {
          ++out.inPlace;
          out.inPlaceTop = std::min(out.inPlaceTop, y);
          out.inPlaceBottom = std::max(out.inPlaceBottom, y + 1);
        }
      }
      if (!onEarlier) continue;
      const int before = earlier.at(x + dx, y + dy);
      if (std::abs(before - ground) > kInk) {
        ++out.earlierInk;
        if (std::abs(later - before) > kSameInk) ++out.other;
      }
    }
  }
  return out;
}

}  // namespace

bool showsPartOf(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier, const NormalizedRect& box) {
  const InkCount c = countInk(seen, earlier, box, 0, 0);
  return c.textInk > 0 && c.inPlace > 0 &&
         static_cast<double>(c.inPlace) >= kPartShare * static_cast<double>(c.textInk) &&
         static_cast<double>(c.other) <= kOtherShare * static_cast<double>(c.earlierInk);
}

std::optional<std::pair<int, int>> inkMove(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier,
                                           const NormalizedRect& box, int dx, int dy) {
  const int farDown = static_cast<int>(std::ceil(Motion::kFarthestDown * seen.height()));
  const int farAcross = static_cast<int>(std::ceil(Motion::kFarthestAcross * seen.width()));
  // The earlier picture's ink there that the text explains, less what it does not: a glyph's
  // upright strokes still meet themselves a few rows off, the rest of it does not.
  const auto fit = [&](int x, int y) {
    const InkCount c = countInk(seen, earlier, box, dx + x, dy + y);
    return std::max(0LL, c.earlierInk - 2 * c.other);
  };
  const long long standing = fit(0, 0);
  long long best = standing;
  std::optional<std::pair<int, int>> move;
  const auto consider = [&](int x, int y) {
    const long long f = fit(x, y);
    if (f > best) best = f, move = std::pair{x, y};
  };
  for (int y = -farDown; y <= farDown; ++y)
    if (y != 0) consider(0, y);
  for (int x = -farAcross; x <= farAcross; ++x)
    if (x != 0) consider(x, 0);
  if (best < kFewestInkPixels || static_cast<double>(best) < kClearlyMoreInk * static_cast<double>(standing))
    return std::nullopt;
  return move;
}

std::optional<NormalizedRect> partShown(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier,
                                        const NormalizedRect& box, int dx, int dy) {
  const InkCount c = countInk(seen, earlier, box, dx, dy);
  if (c.inPlace < kFewestInkPixels ||
      static_cast<double>(c.inPlace) < kAnyShare * static_cast<double>(c.textInk))
    return std::nullopt;
  const double h = seen.height();
  NormalizedRect part{box.x + static_cast<double>(dx) / seen.width(), box.y + dy / h, box.width, box.height};
  // The rows of ink an edge hides are left out, a pixel of them kept; the room above and below
  // the ink stays where the ink runs on to the box's edge.
  const double top = c.inPlaceTop > c.inkTop ? (c.inPlaceTop - 1 + dy) / h : part.y;
  const double bottom = c.inPlaceBottom < c.inkBottom ? (c.inPlaceBottom + 1 + dy) / h : part.y + part.height;
  part.y = std::max(part.y, top);
  part.height = std::max(0.0, std::min(part.y + part.height, bottom) - part.y);
  return part;
}

std::expected<std::shared_ptr<const Motion::LumaPlane>, ExportError> EarlierFrames::at(double t) {
  if (const auto known = stepped_.find(t); known != stepped_.end()) return known->second;
  auto plane = readOn(t);
  if (plane) stepped_.emplace(t, *plane);
  return plane;
}

std::expected<std::shared_ptr<const Motion::LumaPlane>, ExportError> EarlierFrames::readOn(double t) {
  auto frame = source_.frame(t);
  if (!frame) return std::unexpected(frame.error());
  if (!*frame) return nullptr;
  // Times within one frame give its picture again.
  if (*frame != lastPicture_) {
    lastPicture_ = *frame;
    lastPlane_ = std::make_shared<const Motion::LumaPlane>(**frame);
  }
  return lastPlane_;
}

std::expected<double, ExportError> appearance(EarlierFrames& frames, const Motion::LumaPlane& seen,
                                              const NormalizedRect& box, double seenAt, double step,
                                              double earliest) {
  const auto shows = [&](double t) -> std::expected<bool, ExportError> {
    auto plane = frames.at(t);
    if (!plane) return std::unexpected(plane.error());
    return *plane && showsPartOf(seen, **plane, box);
  };
  step = std::max(step, kResolution);
  // Back in steps that double while the text stands, so that a text on screen for minutes before
  // it was found costs a few pictures, not one a sample.
  double present = seenAt;
  std::optional<double> absent;
  for (double back = step; present > earliest; back *= 2) {
    const double t = std::max(earliest, present - back);
    auto shown = shows(t);
    if (!shown) return std::unexpected(shown.error());
    if (!*shown) {
      absent = t;
      break;
    }
    present = t;
  }
  if (!absent) return present;
  // Halved down to one step between the last time it did not show and the first it did.
  while (present - *absent > step) {
    const double middle = (present + *absent) / 2;
    auto shown = shows(middle);
    if (!shown) return std::unexpected(shown.error());
    (*shown ? present : *absent) = middle;
  }
  // Forward from where the text was not yet: the movie is read on, not sought.
  double before = *absent;
  for (double t = *absent + kResolution; t < present; t += kResolution) {
    auto plane = frames.readOn(t);
    if (!plane) return std::unexpected(plane.error());
    if (*plane && showsPartOf(seen, **plane, box)) return before;
    before = t;
  }
  return before;
}

}  // namespace vx::RedactionScanner::LookBack
