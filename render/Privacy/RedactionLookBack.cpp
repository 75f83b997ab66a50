#include "render/Privacy/RedactionLookBack.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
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

}  // namespace

bool showsPartOf(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier, const NormalizedRect& box) {
  if (seen.width() == 0 || seen.width() != earlier.width() || seen.height() != earlier.height()) return false;
  const int w = seen.width();
  const int h = seen.height();
  const int x0 = std::clamp(static_cast<int>(std::floor(box.x * w)), 0, w);
  const int y0 = std::clamp(static_cast<int>(std::floor(box.y * h)), 0, h);
  const int x1 = std::clamp(static_cast<int>(std::ceil((box.x + box.width) * w)), 0, w);
  const int y1 = std::clamp(static_cast<int>(std::ceil((box.y + box.height) * h)), 0, h);
  if (x1 <= x0 || y1 <= y0) return false;
  // The ground is what most of a text's box shows.
  std::vector<int> values;
  values.reserve(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) values.push_back(seen.at(x, y));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                   values.end());
  const int ground = values[values.size() / 2];
  long long textInk = 0;
  long long inPlace = 0;
  long long earlierInk = 0;
  long long other = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const int later = seen.at(x, y);
      const int before = earlier.at(x, y);
      const bool same = std::abs(later - before) <= kSameInk;
      if (std::abs(later - ground) > kInk) {
        ++textInk;
        if (same) ++inPlace;
      }
      if (std::abs(before - ground) > kInk) {
        ++earlierInk;
        if (!same) ++other;
      }
    }
  }
  return textInk > 0 && inPlace > 0 &&
         static_cast<double>(inPlace) >= kPartShare * static_cast<double>(textInk) &&
         static_cast<double>(other) <= kOtherShare * static_cast<double>(earlierInk);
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
  const auto shows = [&](const std::shared_ptr<const Motion::LumaPlane>& plane) {
    return plane && showsPartOf(seen, *plane, box);
  };
  double present = seenAt;
  std::optional<double> absent;
  step = std::max(step, kResolution);
  for (int i = 1; i <= kMostSteps && present > earliest; ++i) {
    const double t = std::max(earliest, seenAt - i * step);
    auto plane = frames.at(t);
    if (!plane) return std::unexpected(plane.error());
    if (!shows(*plane)) {
      absent = t;
      break;
    }
    present = t;
  }
  if (!absent) return present;
  // Forward from where the text was not yet: the movie is read on, not sought.
  double before = *absent;
  for (double t = *absent + kResolution; t < present; t += kResolution) {
    auto plane = frames.readOn(t);
    if (!plane) return std::unexpected(plane.error());
    if (shows(*plane)) return before;
    before = t;
  }
  return before;
}

}  // namespace vx::RedactionScanner::LookBack
