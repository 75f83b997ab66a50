#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/Director/CursorSmoother.h"
#include "core/Project/DemoProject.h"

namespace vx {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// `count` samples at 60 Hz along a diagonal with a zig-zag of ±`jitter` on x, the kinds varying.
std::vector<CursorSample> jitteryPath(int count, double jitter = 0.01) {
  std::vector<CursorSample> samples;
  for (int i = 0; i < count; ++i) {
    const double t = i / 60.0;
    samples.push_back({t,
                       {0.2 + 0.004 * i + (i % 2 == 0 ? jitter : -jitter), 0.3 + 0.002 * i},
                       i % 3 == 0 ? CursorKind::iBeam : CursorKind::arrow});
  }
  return samples;
}

ClickEvent clickAt(double t) { return ClickEvent(UUID::random(), t, {0.5, 0.5}, MouseButton::left); }

// What `smooth` gives before its end taper and click pinning.
std::vector<CursorSample> filteredOnly(const CursorSmoother& smoother, const std::vector<CursorSample>& in) {
  const std::ptrdiff_t pad = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(in.size()), 30);
  const auto padded = CursorSmoother::oddReflectionPadded(in, pad);
  const auto forward = CursorSmoother::filterForward(padded, smoother.minCutoff(), smoother.beta());
  const auto backward = CursorSmoother::filterBackward(forward, smoother.minCutoff(), smoother.beta());
  return {backward.begin() + pad, backward.begin() + pad + static_cast<std::ptrdiff_t>(in.size())};
}

void expectNear(UnitPoint2 actual, UnitPoint2 expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST(CursorSmoother, AmountGivesTheFilterParameters) {
  struct Case {
    double given;
    double amount;
    double minCutoff;
    double beta;
  };
  const Case cases[] = {
      {0, 0, 5, 0.01},     {0.5, 0.5, 3.2, 0.18}, {1, 1, 1.4, 0.35},
      {1.5, 1, 1.4, 0.35}, {-2, 0, 5, 0.01},      {kNaN, 0, 5, 0.01},
  };
  for (const Case& c : cases) {
    const CursorSmoother smoother(c.given, 0.09);
    EXPECT_EQ(smoother.amount, c.amount) << c.given;
    EXPECT_EQ(smoother.clickPinWindow, 0.09);
    EXPECT_NEAR(smoother.minCutoff(), c.minCutoff, 1e-12) << c.given;
    EXPECT_NEAR(smoother.beta(), c.beta, 1e-12) << c.given;
  }
  EXPECT_EQ(CursorSmoother(1, 0).beta(), 0.35);
  EXPECT_EQ(CursorSmoother(0.3, -4).clickPinWindow, -4);
}

TEST(CursorSmoother, ShortPathsAndNoAmountComeBackUnchanged) {
  const auto two = jitteryPath(2);
  const auto long_ = jitteryPath(40);
  const std::vector<ClickEvent> clicks = {clickAt(0.1)};
  EXPECT_EQ(CursorSmoother(1, 0.09).smooth({}, clicks), std::vector<CursorSample>{});
  EXPECT_EQ(CursorSmoother(1, 0.09).smooth(two, clicks), two);
  EXPECT_EQ(CursorSmoother(0, 0.09).smooth(long_, clicks), long_);
  EXPECT_EQ(CursorSmoother(kNaN, 0.09).smooth(long_, clicks), long_);
}

TEST(CursorSmoother, CalmsJitterWithoutLagKeepingTimesAndKinds) {
  const auto raw = jitteryPath(240);
  const auto out = CursorSmoother(1, 0.09).smooth(raw, {});
  ASSERT_EQ(out.size(), raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    EXPECT_EQ(out[i].t, raw[i].t);
    EXPECT_EQ(out[i].kind, raw[i].kind);
  }
  // Away from the ends the zig-zag is mostly gone, and the path sits on the line it jitters about:
  // a forward-only filter would trail behind it.
  for (std::size_t i = 30; i < 210; ++i) {
    const double line = 0.2 + 0.004 * static_cast<double>(i);
    EXPECT_NEAR(out[i].position.x, line, 0.004) << i;
    EXPECT_NEAR(out[i].position.y, raw[i].position.y, 1e-3) << i;
  }
}

TEST(CursorSmoother, TapersTheSmoothingInAtBothEnds) {
  // n → the weight of the smoothing at index 0, 1, 2, … from each end; past them it is full.
  struct Case {
    int count;
    std::vector<double> weights;
  };
  const Case cases[] = {
      {7, {}},                                 // m = min(1, 3): no taper
      {8, {0, 0.875}},                         // m = min(2, 4)
      {12, {0, 1 - 8.0 / 27, 1 - 1.0 / 27}},   // m = min(3, 6)
      {100, {0, 1 - std::pow(14.0 / 15, 3)}},  // m = min(25, 15); first two of fifteen
  };
  const CursorSmoother smoother(0.8, 0.09);
  for (const Case& c : cases) {
    const auto raw = jitteryPath(c.count);
    const auto filtered = filteredOnly(smoother, raw);
    const auto out = smoother.smooth(raw, {});
    const std::size_t n = raw.size();
    for (std::size_t k = 0; k < (n + 1) / 2; ++k) {
      const double w = k < c.weights.size() ? c.weights[k] : 1;
      for (const std::size_t i : {k, n - 1 - k}) {
        if (k >= c.weights.size() && c.count == 100 && k < 15) continue;  // inside the long taper
        const UnitPoint2 expected = {(filtered[i].position.x - raw[i].position.x) * w + raw[i].position.x,
                                     (filtered[i].position.y - raw[i].position.y) * w + raw[i].position.y};
        expectNear(out[i].position, expected, 1e-12,
                   "n " + std::to_string(c.count) + " i " + std::to_string(i));
      }
    }
    if (!c.weights.empty()) {
      EXPECT_EQ(out.front().position, raw.front().position) << c.count;
      EXPECT_EQ(out.back().position, raw.back().position) << c.count;
    } else {
      EXPECT_NE(out.front().position, raw.front().position) << c.count;
    }
  }
}

TEST(CursorSmoother, PinsThePathToTheRawPositionNearClicks) {
  const auto raw = jitteryPath(120);
  const CursorSmoother smoother(1, 0.09);
  const auto unpinned = smoother.smooth(raw, {});
  // Samples fall at i / 60 s; the clicks are given out of order.
  const double atSample = 60 / 60.0;
  const double clicks[] = {1.5 + 0.045, atSample, 0.2 + 0.09};
  std::vector<ClickEvent> events;
  for (double t : clicks) events.push_back(clickAt(t));
  events.push_back(clickAt(kNaN));  // near nothing
  const auto pinned = smoother.smooth(raw, events);

  // sample index → how far it moves back to its raw position
  struct Case {
    std::size_t index;
    double pull;
  };
  const Case cases[] = {
      {60, 1},                                                      // at a click
      {90, 0.875},                                                  // 0.045 s before the click at 1.545 s
      {89, 1 - std::pow(0.045 + 1.0 / 60, 3) / std::pow(0.09, 3)},  // 0.0617 s before it
      {12, 0},  // 0.09 s before the click at 0.29 s: the window's edge
      {30, 0},  // far from every click
  };
  for (const Case& c : cases) {
    const UnitPoint2 r = raw[c.index].position;
    const UnitPoint2 u = unpinned[c.index].position;
    expectNear(pinned[c.index].position, {c.pull * (r.x - u.x) + u.x, c.pull * (r.y - u.y) + u.y}, 1e-9,
               "sample " + std::to_string(c.index));
  }
  EXPECT_EQ(pinned[60].position, raw[60].position);
  // Without a window nothing is pulled.
  EXPECT_EQ(CursorSmoother(1, 0).smooth(raw, events), unpinned);
}

TEST(CursorSmoother, PaddingReflectsThroughTheEndSamples) {
  const std::vector<CursorSample> s = {
      {1, {0.5, 0.5}, CursorKind::iBeam}, {1.5, {0.6, 0.4}}, {3, {0.9, 0.45}, CursorKind::crosshair}};
  const auto padded = CursorSmoother::oddReflectionPadded(s, 2);
  const std::vector<CursorSample> expected = {
      {-1, {0.1, 0.55}, CursorKind::iBeam},     {0.5, {0.4, 0.6}, CursorKind::iBeam},  s[0], s[1], s[2],
      {4.5, {1.2, 0.5}, CursorKind::crosshair}, {5, {1.3, 0.4}, CursorKind::crosshair}};
  ASSERT_EQ(padded.size(), expected.size());
  for (std::size_t i = 0; i < padded.size(); ++i) {
    EXPECT_DOUBLE_EQ(padded[i].t, expected[i].t) << i;
    expectNear(padded[i].position, expected[i].position, 1e-12, std::to_string(i));
    EXPECT_EQ(padded[i].kind, expected[i].kind) << i;
  }
  // A pad as long as the path repeats the farthest sample: two reflections share a time.
  const auto full = CursorSmoother::oddReflectionPadded(s, 3);
  ASSERT_EQ(full.size(), 9u);
  EXPECT_EQ(full[0].t, -1);
  EXPECT_EQ(full[1].t, -1);
  EXPECT_EQ(full[7].t, 5);
  EXPECT_EQ(full[8].t, 5);

  EXPECT_EQ(CursorSmoother::oddReflectionPadded(s, 0), s);
  EXPECT_EQ(CursorSmoother::oddReflectionPadded(s, -3), s);
  const std::vector<CursorSample> one = {s[0]};
  EXPECT_EQ(CursorSmoother::oddReflectionPadded(one, 5), one);
}

TEST(CursorSmoother, ForwardFilterFollowsEachAxisAtItsOwnSpeed) {
  const std::vector<CursorSample> s = {{0, {0, 0}}, {0.1, {1, 0.5}, CursorKind::iBeam}, {0.2, {1, 0.5}}};
  const auto out = CursorSmoother::filterForward(s, 1, 0.1);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], s[0]);
  EXPECT_NEAR(out[1].position.x, 0.46546003644752937, 1e-15);
  EXPECT_NEAR(out[1].position.y, 0.21421108639481687, 1e-15);
  EXPECT_EQ(out[1].kind, CursorKind::iBeam);
  EXPECT_NEAR(out[2].position.x, 0.7196683149638415, 1e-15);
}

TEST(CursorSmoother, BackwardFilterIsTheForwardFilterOnTheReversedPath) {
  const auto s = jitteryPath(50, 0.03);
  std::vector<CursorSample> reversed;
  for (auto it = s.rbegin(); it != s.rend(); ++it) reversed.push_back({-it->t, it->position, it->kind});
  const auto forward = CursorSmoother::filterForward(reversed, 2, 0.2);
  const auto backward = CursorSmoother::filterBackward(s, 2, 0.2);
  ASSERT_EQ(backward.size(), s.size());
  EXPECT_EQ(backward.back(), s.back());
  for (std::size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(backward[i].t, s[i].t);
    expectNear(backward[i].position, forward[s.size() - 1 - i].position, 1e-12, std::to_string(i));
  }
}

TEST(CursorSmoother, FiltersStartOverAtRepeatedOrMissingTimes) {
  const std::vector<CursorSample> s = {{0, {0.1, 0.1}},    {0.1, {0.5, 0.5}},  {0.1, {0.9, 0.2}},
                                       {0.05, {0.3, 0.7}}, {kNaN, {0.4, 0.6}}, {0.2, {0.8, 0.8}}};
  const auto forward = CursorSmoother::filterForward(s, 1, 0.1);
  EXPECT_EQ(forward[2].position, s[2].position);  // the same time again
  EXPECT_EQ(forward[3].position, s[3].position);  // earlier
  EXPECT_EQ(forward[4].position, s[4].position);  // not a number
  EXPECT_EQ(forward[5].position, s[5].position);  // after a time that is not a number
  const auto backward = CursorSmoother::filterBackward(s, 1, 0.1);
  EXPECT_EQ(backward[1].position, s[1].position);  // going down, 0.1 after 0.1
  EXPECT_EQ(backward[4].position, s[4].position);

  // A path with repeated times still smooths to finite positions of the same length.
  auto repeated = jitteryPath(60);
  for (std::size_t i = 10; i < 60; i += 10) repeated[i].t = repeated[i - 1].t;
  const std::vector<ClickEvent> click = {clickAt(0.5)};
  const auto out = CursorSmoother(0.7, 0.09).smooth(repeated, click);
  ASSERT_EQ(out.size(), repeated.size());
  for (const CursorSample& sample : out) {
    EXPECT_TRUE(std::isfinite(sample.position.x) && std::isfinite(sample.position.y)) << sample.t;
  }
}

TEST(CursorSmootherPosition, InterpolatesBetweenSamples) {
  const std::vector<CursorSample> one = {{2, {0.3, 0.4}}};
  const std::vector<CursorSample> three = {{0, {0, 0}}, {1, {0.5, 1}}, {3, {1, 0}}};
  const std::vector<CursorSample> line = {
      {0, {0.1, 0.2}}, {1, {0.3, 0.3}}, {2, {0.5, 0.4}}, {3, {0.7, 0.5}}, {4, {0.9, 0.6}}};
  const std::vector<CursorSample> curve = {{0, {0, 0}}, {1, {1, 0}}, {2, {3, 0}}, {3, {6, 0}}};
  const std::vector<CursorSample> step = {{0, {0, 0}}, {1, {0, 0}}, {2, {1, 1}}, {3, {1, 1}}};
  const std::vector<CursorSample> sameTime = {{0, {0, 0}}, {1, {0.2, 0}}, {1, {0.8, 0}}, {2, {1, 0}}};
  struct Case {
    const char* name;
    const std::vector<CursorSample>& samples;
    double time;
    UnitPoint2 expected;
  };
  const Case cases[] = {
      {"one sample, before", one, 0, {0.3, 0.4}},
      {"one sample, after", one, 5, {0.3, 0.4}},
      {"three: straight lines", three, 2, {0.75, 0.5}},
      {"three: straight lines, first span", three, 0.25, {0.125, 0.25}},
      {"line, before the first", line, -1, {0.1, 0.2}},
      {"line, after the last", line, 9, {0.9, 0.6}},
      {"line, in the middle", line, 1.7, {0.44, 0.37}},
      {"line, on a sample", line, 2, {0.5, 0.4}},
      {"curve through its samples", curve, 1.5, {1.875, 0}},
      {"overshoots before a step", step, 0.5, {-0.0625, -0.0625}},
      {"equal times: the later sample at their time", sameTime, 1, {0.8, 0}},
  };
  for (const Case& c : cases) {
    const auto p = CursorSmoother::position(c.samples, c.time);
    ASSERT_TRUE(p) << c.name;
    expectNear(*p, c.expected, 1e-12, c.name);
  }
  // Near the ends, where the curve borrows the end sample twice, it still stays on the line.
  for (const double t : {0.1, 0.25, 0.6, 3.4, 3.75, 3.95}) {
    const auto p = CursorSmoother::position(line, t);
    ASSERT_TRUE(p) << t;
    EXPECT_NEAR(p->y - 0.2, 0.5 * (p->x - 0.1), 1e-12) << t;
  }
  EXPECT_FALSE(CursorSmoother::position({}, 1));
}

TEST(ResmoothCursor, StartsFromTheRecordedPathEveryTime) {
  DemoProject project;
  const auto raw = jitteryPath(90);
  project.metadata.cursorSamples = raw;
  project.metadata.clicks = CowVector<ClickEvent>({clickAt(0.5)});
  project.cursor.smoothing = 0.6;
  resmoothCursor(project);
  ASSERT_TRUE(project.metadata.rawCursorSamples);
  EXPECT_EQ(project.metadata.rawCursorSamples->get(), raw);
  const auto once = CursorSmoother(0.6, 0.09).smooth(raw, project.metadata.clicks.get());
  EXPECT_EQ(project.metadata.cursorSamples.get(), once);
  resmoothCursor(project);  // again: the same result, not smoothed twice
  EXPECT_EQ(project.metadata.cursorSamples.get(), once);

  project.cursor.smoothing = 0.0005;
  resmoothCursor(project);
  EXPECT_EQ(project.metadata.cursorSamples.get(), raw);

  project.cursor.smoothing = 1.5;
  resmoothCursor(project);
  EXPECT_EQ(project.metadata.cursorSamples.get(),
            CursorSmoother(1, 0.09).smooth(raw, project.metadata.clicks.get()));
  EXPECT_EQ(project.metadata.rawCursorSamples->get(), raw);

  DemoProject empty;
  resmoothCursor(empty);
  EXPECT_FALSE(empty.metadata.rawCursorSamples);
  EXPECT_TRUE(empty.metadata.cursorSamples.empty());
}

}  // namespace
}  // namespace vx
