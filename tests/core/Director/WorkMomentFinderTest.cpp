#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/Director/WorkMomentFinder.h"

namespace vx {
namespace {

// The tests' screens: light grey, 192 × 108 pixels, with dark squares 12 pixels a side that
// appear at their times (a button pressed, a menu opened).
constexpr int kWidth = 192, kHeight = 108, kPatch = 12;

struct Patch {
  double appears = 0;
  UnitPoint2 at;
  // Drawn anew in every picture from then on, in turn light and dark (an animation).
  bool animates = false;
};

struct Waypoint {
  double t = 0;
  UnitPoint2 at;
};

// The screen at `t`, the `frame`th picture looked at.
CoarsePicture screenAt(double t, const std::vector<Patch>& patches, int frame = 0) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kWidth) * kHeight * 4, 0xd0);
  for (const Patch& patch : patches) {
    if (t < patch.appears) continue;
    const int cx = static_cast<int>(patch.at.x * kWidth), cy = static_cast<int>(patch.at.y * kHeight);
    const bool light = patch.animates && frame % 2 == 1;
    for (int y = std::max(cy - kPatch / 2, 0); y < std::min(cy + kPatch / 2, kHeight); ++y) {
      for (int x = std::max(cx - kPatch / 2, 0); x < std::min(cx + kPatch / 2, kWidth); ++x) {
        std::uint8_t* pixel = bytes.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
        pixel[0] = light ? 0xf0 : 0x90, pixel[1] = light ? 0xa0 : 0x40, pixel[2] = light ? 0x60 : 0x20;
      }
    }
  }
  return CoarsePicture::fromBGRA(bytes, kWidth * 4, kWidth, kHeight);
}

// A 1920 × 1080 recording whose pointer goes from waypoint to waypoint in straight lines (and
// stands between waypoints at one place), sampled 60 times a second; its input was not read.
RecordingMetadata recording(const std::vector<Waypoint>& path, double duration) {
  RecordingMetadata metadata(duration, Size2{1920, 1080});
  std::vector<CursorSample> samples;
  for (int i = 0; i <= static_cast<int>(duration * 60); ++i) {
    const double t = i / 60.0;
    auto after = std::ranges::find_if(path, [&](const Waypoint& w) { return w.t > t; });
    UnitPoint2 at = after == path.end() ? path.back().at : after->at;
    if (after != path.begin() && after != path.end()) {
      const Waypoint& before = *(after - 1);
      at = UnitPoint2::lerp(before.at, after->at, (t - before.t) / (after->t - before.t));
    }
    samples.push_back({t, at});
  }
  metadata.cursorSamples = std::move(samples);
  metadata.health.keyboardCaptured = false;
  return metadata;
}

std::vector<ClickEvent> momentsOf(const RecordingMetadata& metadata, const std::vector<Patch>& patches) {
  WorkMomentFinder finder(metadata);
  EXPECT_TRUE(std::ranges::is_sorted(finder.pictureTimes()));
  int frame = 0;
  for (double t : finder.pictureTimes()) {
    const CoarsePicture picture = screenAt(t, patches, frame++);
    finder.see(&picture);
  }
  return finder.moments();
}

TEST(WorkMomentFinder, AMomentWhereThePointerRestsAndThePictureChangesBesideIt) {
  const UnitPoint2 home{0.2, 0.5}, button{0.7, 0.4}, elsewhere{0.25, 0.8};
  // The pointer rests at home, moves to the button (arriving at 1.3 s) and rests there till 3.5 s,
  // then moves on and rests again.
  const std::vector<Waypoint> toTheButton = {
      {0, home}, {1.0, home}, {1.3, button}, {3.5, button}, {4.0, elsewhere}};
  const std::vector<Waypoint> passing = {{0, home}, {1.0, home}, {5.0, {0.9, 0.4}}};
  const std::vector<Waypoint> twoRests = {{0, home}, {0.3, button}, {2.5, button}, {2.8, elsewhere}};
  // The pointer rests at the button from 1.3 s to 5.8 s.
  const std::vector<Waypoint> longRest = {{0, home}, {1.0, home}, {1.3, button}, {5.8, button}};
  const UnitPoint2 nearButton{0.72, 0.42};
  // Within reach of the pointer but not at it: a badge beside a button.
  const UnitPoint2 besideButton{0.75, 0.4};
  const struct {
    const char* name;
    std::vector<Waypoint> path;
    std::vector<Patch> patches;
    std::optional<UnitPoint2> moment;
  } cases[] = {
      {"rest, then a change beside the pointer", toTheButton, {{2.0, nearButton}}, button},
      {"a pass over a place that changes", passing, {{2.9, {0.5, 0.4}}}, std::nullopt},
      {"a rest where nothing changes", toTheButton, {}, std::nullopt},
      {"a change far from the resting pointer", toTheButton, {{2.0, {0.2, 0.15}}}, std::nullopt},
      {"a change as the pointer arrives (the button lighting up beneath it)",
       toTheButton,
       {{1.35, nearButton}},
       std::nullopt},
      {"a change at the second of two rests", twoRests, {{3.6, {0.26, 0.79}}}, elsewhere},
      {"a change beside the pointer that does not reach it",
       toTheButton,
       {{2.0, besideButton}},
       std::nullopt},
      {"an animation beneath the resting pointer", toTheButton, {{0, nearButton, true}}, std::nullopt},
      {"an animation beneath a pointer that came with no time to see the place before",
       twoRests,
       {{0, {0.71, 0.41}, true}},
       std::nullopt},
      {"a change at once where there was no time to see the place before, which holds",
       twoRests,
       {{0.6, nearButton}},
       button},
      {"a change beneath a pointer that has been still for a while",
       longRest,
       {{4.8, nearButton}},
       std::nullopt},
      {"a change beneath the pointer beside an animation far from it",
       toTheButton,
       {{2.0, nearButton}, {0, {0.3, 0.2}, true}},
       button},
  };
  for (const auto& c : cases) {
    const std::vector<ClickEvent> moments = momentsOf(recording(c.path, 6), c.patches);
    ASSERT_EQ(moments.size(), c.moment ? 1u : 0u) << c.name;
    if (!c.moment) continue;
    const ClickEvent& m = moments.front();
    EXPECT_LT(m.position.distance(*c.moment), 0.01) << c.name;
    EXPECT_TRUE(m.isInferred && m.isPlaced) << c.name;
    EXPECT_EQ(m.button, MouseButton::left);
    // At the last picture before the change: after the pointer settled, at most one look early.
    const double appears = c.patches.front().appears;
    EXPECT_LT(m.t, appears) << c.name;
    EXPECT_GE(m.t, appears - WorkMomentFinder::kLookEvery - 0.01) << c.name;
  }
}

TEST(WorkMomentFinder, RestsAreStopsOfTheShortestRestOrLongerAndPicturesThatCannotBeMadeAreSkipped) {
  // Samples only when the pointer moves, as a desktop may send them: a stop is the time to the
  // next sample; the last one lasts to the recording's end. Jitter within the reach is one rest.
  const std::vector<CursorSample> samples = {
      {0.0, {0.1, 0.1}}, {0.1, {0.5, 0.5}}, {0.12, {0.501, 0.5}}, {1.0, {0.6, 0.5}}, {1.2, {0.9, 0.9}}};
  const auto rests = WorkMomentFinder::rests(samples, 3, Size2{1920, 1080});
  ASSERT_EQ(rests.size(), 2u);
  EXPECT_DOUBLE_EQ(rests[0].start, 0.1);
  EXPECT_DOUBLE_EQ(rests[0].end, 1.0);
  EXPECT_NEAR(rests[0].position.x, 0.5005, 1e-9);
  EXPECT_EQ(rests[1], (WorkMomentFinder::Rest{1.2, 3, {0.9, 0.9}, 1.0})) << "after the rest before";
  EXPECT_EQ(rests[0].after, -std::numeric_limits<double>::infinity());

  // Without the first picture of the rest there is nothing to compare with.
  RecordingMetadata metadata = recording({{0, {0.5, 0.5}}}, 2);
  WorkMomentFinder finder(metadata);
  const CoarsePicture changed = screenAt(9, {{0, {0.5, 0.5}}});
  finder.see(nullptr);
  for (std::size_t i = 1; i < finder.pictureTimes().size() + 3; ++i) finder.see(&changed);
  EXPECT_TRUE(finder.moments().empty());
}

TEST(WorkMomentFinder, AppliesToAPointerTrackWithoutClicksWhoseInputWasNotRead) {
  const RecordingMetadata withheld = recording({{0, {0.5, 0.5}}}, 1);
  RecordingMetadata clicked = withheld;
  clicked.clicks = std::vector{ClickEvent(UUID::random(), 0.5, {0.5, 0.5}, MouseButton::left)};
  RecordingMetadata read = withheld, unknown = withheld, embedded = withheld;
  read.health.keyboardCaptured = true;
  unknown.health.keyboardCaptured.reset();
  embedded.cursorEmbedded = true;
  RecordingMetadata noTrack = withheld;
  noTrack.cursorSamples = CowVector<CursorSample>{};
  EXPECT_TRUE(WorkMomentFinder::applies(withheld));
  for (const RecordingMetadata* other : {&clicked, &read, &unknown, &embedded, &noTrack})
    EXPECT_FALSE(WorkMomentFinder::applies(*other));
}

TEST(CoarsePicture, CellsFromPlanesAndFromBGRAShowTheSameChangeAndNoneOutsideTheRegion) {
  // 40 × 20 pixels, a cell of 2: 20 × 10 cells. The change: pixels 8…15 across, 4…7 down.
  constexpr int w = 40, h = 20;
  std::vector<std::uint8_t> luma(w * h, 200), cb(w * h / 4, 128), cr(w * h / 4, 128);
  std::vector<std::uint8_t> bgra(w * h * 4, 200);
  const CoarsePicture planesBefore = CoarsePicture::fromPlanes(luma, w, cb, w / 2, cr, w / 2, w, h);
  const CoarsePicture bgraBefore = CoarsePicture::fromBGRA(bgra, w * 4, w, h);
  for (int y = 4; y < 8; ++y) {
    for (int x = 8; x < 16; ++x) {
      luma[y * w + x] = 40;
      std::fill_n(bgra.begin() + (y * w + x) * 4, 3, 40);
    }
  }
  const CoarsePicture planesAfter = CoarsePicture::fromPlanes(luma, w, cb, w / 2, cr, w / 2, w, h);
  const CoarsePicture bgraAfter = CoarsePicture::fromBGRA(bgra, w * 4, w, h);
  ASSERT_EQ(planesAfter.width, 20);
  ASSERT_EQ(planesAfter.height, 10);
  EXPECT_EQ(planesAfter.cellSide, 2);
  const NormalizedRect whole{0, 0, 1, 1};
  EXPECT_EQ(planesAfter.changedCells(planesBefore, whole), 8);
  EXPECT_EQ(bgraAfter.changedCells(bgraBefore, whole), 8);
  EXPECT_EQ(planesAfter.changedCells(planesBefore, {0.5, 0, 0.5, 1}), 0);
  EXPECT_EQ(planesAfter.changedCells(planesBefore, {-1, -1, 2.5, 2.5}), 8) << "clipped to the picture";
  EXPECT_EQ(planesAfter.changedCells(bgraBefore, {0, 0, 0, 1}), 0);
  // The change that reaches a seed: all of it from a cell of it, none from an unchanged cell, and
  // only what lies inside the region.
  EXPECT_EQ(planesAfter.changedCellsReaching(planesBefore, whole, {0.2, 0.2, 0.05, 0.1}), 8);
  EXPECT_EQ(planesAfter.changedCellsReaching(planesBefore, whole, {0.5, 0.5, 0.05, 0.1}), 0);
  EXPECT_EQ(planesAfter.changedCellsReaching(planesBefore, {0, 0, 0.3, 1}, {0.2, 0.2, 0.05, 0.1}), 4);
  // Planes too short for their size give no picture, and pictures of other grids no change.
  EXPECT_TRUE(
      CoarsePicture::fromPlanes(std::span(luma).first(10), w, cb, w / 2, cr, w / 2, w, h).cells.empty());
  EXPECT_EQ(CoarsePicture::fromBGRA(bgra, w * 4, w, h / 2).changedCells(bgraBefore, whole), 0);
  EXPECT_EQ(CoarsePicture::cellSideFor(1920, 1080), 8);
  EXPECT_EQ(CoarsePicture::cellSideFor(3840, 2160), 16);
  EXPECT_EQ(CoarsePicture::cellSideFor(2560, 1600), 12);
}

}  // namespace
}  // namespace vx
