#include "core/Director/CursorSmoother.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Director/OneEuroFilter.h"
#include "core/Project/DemoProject.h"
#include "core/Project/FractionClamp.h"

namespace vx {

namespace {

// Samples of reflection before and after the path: the filter has settled within them.
constexpr std::ptrdiff_t kMostPadding = 30;
constexpr std::size_t kFewestToSmooth = 3;
// Up to this many samples, positions between samples are straight lines.
constexpr std::size_t kMostForStraightLines = 3;
// Below this smoothing, re-smoothing gives the recorded path itself.
constexpr double kLeastResmoothing = 0.001;

// (a − b) × w + b per coordinate: w = 1 keeps a, w = 0 gives b.
UnitPoint2 easedTowards(UnitPoint2 a, UnitPoint2 b, double w) {
  return {(a.x - b.x) * w + b.x, (a.y - b.y) * w + b.y};
}

// Fades the smoothing in over m samples at each end, so the path starts and ends where it was
// recorded.
void taperEnds(std::vector<CursorSample>& out, std::span<const CursorSample> input, std::size_t pad) {
  const std::size_t n = input.size();
  const std::size_t m = std::min(n / 4, pad / 2);
  if (m < 2) return;
  for (std::size_t k = 0; k < m; ++k) {
    const double u = static_cast<double>(k) / static_cast<double>(m);
    const double v = u <= 0 ? 1 : 1 - std::min(u, 1.0);
    const double w = 1 - (v * v) * v;
    for (const std::size_t i : {k, n - 1 - k}) {
      out[i].position = easedTowards(out[i].position, input[i].position, w);
    }
  }
}

// The click time nearest to `t`: the first at or after it (the last when none is), unless the one
// before is strictly nearer. `times` is ascending and not empty.
double nearestClickTime(std::span<const double> times, double t) {
  auto it = std::lower_bound(times.begin(), times.end(), t);
  if (it == times.end()) --it;
  double nearest = *it;
  if (it != times.begin() && std::fabs(t - *(it - 1)) < std::fabs(t - nearest)) nearest = *(it - 1);
  return nearest;
}

// Pulls the path back onto the raw position near every click, fully at the click's time.
void pinToClicks(std::vector<CursorSample>& out, std::span<const CursorSample> input,
                 std::span<const ClickEvent> clicks, double window) {
  std::vector<double> times;
  times.reserve(clicks.size());
  // A time that is not a number is near no sample, and would break the sort's ordering.
  for (const ClickEvent& click : clicks) {
    if (!std::isnan(click.t) && click.isPlaced) times.push_back(click.t);
  }
  if (times.empty()) return;
  std::ranges::sort(times);
  for (std::size_t j = 0; j < out.size(); ++j) {
    const double d = std::fabs(out[j].t - nearestClickTime(times, out[j].t));
    if (!(window > d)) continue;
    const double f = clampFraction(d / window);
    const double w = 1 - f * f * f;
    const UnitPoint2 raw = input[j].position;
    const UnitPoint2 p = out[j].position;
    out[j].position = {w * (raw.x - p.x) + p.x, w * (raw.y - p.y) + p.y};
  }
}

// One pass of the filter over `samples`, visiting index order[0], order[1], …; `elapsed(i, prev)`
// gives the time from the previously visited sample, and the filter resets unless it is > 0.
template <class Order, class Elapsed>
std::vector<CursorSample> filterPass(std::span<const CursorSample> samples, double minCutoff, double beta,
                                     Order order, Elapsed elapsed) {
  std::vector<CursorSample> out(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  if (n == 0) return out;
  OneEuroFilter filter{minCutoff, beta, {}, {}};
  std::size_t previous = order(0);
  filter.reset(samples[previous].position);
  for (std::size_t step = 1; step < n; ++step) {
    const std::size_t i = order(step);
    const double dt = elapsed(i, previous);
    if (dt > 0) {
      out[i].position = filter.advance(samples[i].position, dt);
    } else {
      filter.reset(samples[i].position);
      out[i].position = filter.value;
    }
    previous = i;
  }
  return out;
}

}  // namespace

CursorSmoother::CursorSmoother(double amount, double clickPinWindow)
    : amount(clampFraction(amount)), clickPinWindow(clickPinWindow) {}

double CursorSmoother::minCutoff() const { return -3.6 * amount + 5; }

// 0.33999999999999997 is the double nearest to 0.35 − 0.01, as that difference comes out in
// floating point.
double CursorSmoother::beta() const { return amount * 0.33999999999999997 + 0.01; }

std::vector<CursorSample> CursorSmoother::smooth(std::span<const CursorSample> samples,
                                                 std::span<const ClickEvent> clicks) const {
  const std::size_t n = samples.size();
  if (n < kFewestToSmooth || !(amount > 0)) return {samples.begin(), samples.end()};
  const auto pad = static_cast<std::size_t>(std::min(static_cast<std::ptrdiff_t>(n), kMostPadding));
  const std::vector<CursorSample> padded = oddReflectionPadded(samples, static_cast<std::ptrdiff_t>(pad));
  const std::vector<CursorSample> forward = filterForward(padded, minCutoff(), beta());
  const std::vector<CursorSample> backward = filterBackward(forward, minCutoff(), beta());

  std::vector<CursorSample> out(backward.begin() + static_cast<std::ptrdiff_t>(pad),
                                backward.begin() + static_cast<std::ptrdiff_t>(pad + n));
  for (std::size_t i = 0; i < n; ++i) out[i].kind = samples[i].kind;
  taperEnds(out, samples, pad);
  if (!clicks.empty()) pinToClicks(out, samples, clicks, clickPinWindow);
  return out;
}

std::optional<UnitPoint2> CursorSmoother::position(std::span<const CursorSample> s, double time) {
  const std::size_t n = s.size();
  if (n == 0) return std::nullopt;
  if (time <= s.front().t) return s.front().position;
  if (time >= s.back().t) return s.back().position;
  std::size_t lo = 0;
  std::size_t hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (time >= s[mid].t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return between(s, lo, time);
}

std::optional<UnitPoint2> CursorSmoother::position(std::span<const CursorSample> s, double time,
                                                   std::size_t& near) {
  const std::size_t n = s.size();
  if (n == 0) return std::nullopt;
  if (time <= s.front().t) return s.front().position;
  if (time >= s.back().t) return s.back().position;
  // In time order there is one sample at or before `time` whose successor is after it, the one
  // the binary search finds: gallop from the last one towards it, then halve the bracket.
  std::size_t lo = std::min(near, n - 2);
  std::size_t hi = lo + 1;
  if (time >= s[lo].t) {
    for (std::size_t step = 1; !(time < s[hi].t);) {
      lo = hi;
      hi = std::min(hi + step, n - 1);
      step *= 2;
    }
  } else {
    for (std::size_t step = 1; lo > 0 && !(time >= s[lo].t);) {
      hi = lo;
      lo = lo > step ? lo - step : 0;
      step *= 2;
    }
  }
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (time >= s[mid].t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  near = lo;
  return between(s, lo, time);
}

bool CursorSmoother::inTimeOrder(std::span<const CursorSample> s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::isnan(s[i].t) || (i > 0 && s[i].t < s[i - 1].t)) return false;
  }
  return true;
}

UnitPoint2 CursorSmoother::between(std::span<const CursorSample> s, std::size_t lo, double time) {
  const std::size_t n = s.size();
  const std::size_t hi = lo + 1;
  const double span = s[hi].t - s[lo].t;
  if (!(span > 0)) return s[lo].position;
  const double u = (time - s[lo].t) / span;
  if (n <= kMostForStraightLines) return UnitPoint2::lerp(s[lo].position, s[hi].position, u);

  const UnitPoint2 p0 = s[lo > 0 ? lo - 1 : 0].position;
  const UnitPoint2 p1 = s[lo].position;
  const UnitPoint2 p2 = s[hi].position;
  const UnitPoint2 p3 = s[std::min(hi + 1, n - 1)].position;
  const double u2 = u * u;
  const double u3 = u2 * u;
  const auto curve = [&](double a, double b, double c, double d) {
    return 0.5 * (2 * b + (c - a) * u + (2 * a - 5 * b + 4 * c - d) * u2 + (3 * b - a - 3 * c + d) * u3);
  };
  return UnitPoint2{curve(p0.x, p1.x, p2.x, p3.x), curve(p0.y, p1.y, p2.y, p3.y)};
}

std::vector<CursorSample> CursorSmoother::oddReflectionPadded(std::span<const CursorSample> s,
                                                              std::ptrdiff_t pad) {
  const auto n = static_cast<std::ptrdiff_t>(s.size());
  if (pad <= 0 || n <= 1) return {s.begin(), s.end()};
  const CursorSample& first = s.front();
  const CursorSample& last = s.back();
  std::vector<CursorSample> out;
  out.reserve(static_cast<std::size_t>(n + 2 * pad));
  for (std::ptrdiff_t i = pad; i >= 1; --i) {
    const CursorSample& mirrored = s[static_cast<std::size_t>(std::min(i, n - 1))];
    out.push_back({first.t - (mirrored.t - first.t),
                   {2 * first.position.x - mirrored.position.x, 2 * first.position.y - mirrored.position.y},
                   first.kind});
  }
  out.insert(out.end(), s.begin(), s.end());
  for (std::ptrdiff_t i = 1; i <= pad; ++i) {
    const CursorSample& mirrored = s[static_cast<std::size_t>(std::max(n - 1 - i, std::ptrdiff_t{0}))];
    out.push_back({(last.t - mirrored.t) + last.t,
                   {last.position.x + last.position.x - mirrored.position.x,
                    last.position.y + last.position.y - mirrored.position.y},
                   last.kind});
  }
  return out;
}

std::vector<CursorSample> CursorSmoother::filterForward(std::span<const CursorSample> s, double minCutoff,
                                                        double beta) {
  return filterPass(
      s, minCutoff, beta, [](std::size_t step) { return step; },
      [&](std::size_t i, std::size_t previous) { return s[i].t - s[previous].t; });
}

std::vector<CursorSample> CursorSmoother::filterBackward(std::span<const CursorSample> s, double minCutoff,
                                                         double beta) {
  const std::size_t n = s.size();
  // Time is measured back from the last sample, so the step is e_i − e_(i+1) with e_i = t_last − t_i.
  const auto fromEnd = [&](std::size_t i) { return s[n - 1].t - s[i].t; };
  return filterPass(
      s, minCutoff, beta, [n](std::size_t step) { return n - 1 - step; },
      [&](std::size_t i, std::size_t previous) { return fromEnd(i) - fromEnd(previous); });
}

CowVector<CursorSample> resmoothedPath(const CowVector<CursorSample>& raw, std::span<const ClickEvent> clicks,
                                       double smoothing) {
  if (!(smoothing >= kLeastResmoothing)) return raw;
  return CowVector<CursorSample>(
      CursorSmoother(std::min(smoothing, 1.0), CursorSmoother::standardClickPinWindow)
          .smooth(raw.get(), clicks));
}

void resmoothCursor(DemoProject& project) {
  RecordingMetadata& metadata = project.metadata;
  CowVector<CursorSample> raw =
      metadata.rawCursorSamples ? *metadata.rawCursorSamples : metadata.cursorSamples;
  if (raw.empty()) return;
  metadata.rawCursorSamples = raw;
  metadata.cursorSamples = resmoothedPath(raw, metadata.clicks.get(), project.cursor.smoothing);
}

}  // namespace vx
