// The lanes built again after an edit keep the rows the edit did not touch: for a table of edits,
// the lanes built over those before equal the lanes built afresh, after the edit and after its undo.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Timeline/LaneChanges.h"
#include "app/Timeline/LaneModel.h"
#include "app/Timeline/LaneReuse.h"
#include "tests/app/Timeline/TimelineFixtures.h"

namespace vx::lane_reuse_tests {

using namespace timeline_fixtures;
using K = LaneKind;

TimelineGeometry geometryOf(const DemoProject& p) { return TimelineGeometry::make(&p, 88 + 112 + 2000, 1); }

// The lanes of `now` (with `selection`) built over `before`, built from `was` with nothing selected;
// `kept` gets the kinds of the rows kept.
LaneModel rebuilt(LaneModel before, const DemoProject& was, const DemoProject& now, std::vector<K>& kept,
                  const EditorSelection& selection = {}) {
  const LaneInputs inputs = LaneInputs::of(&was, {}, {}, geometryOf(was), false);
  LaneReuse reuse{before, inputs, {}};
  LaneModel after = LaneModels::build(&now, selection, {}, geometryOf(now), false, &reuse);
  for (std::size_t r = 0; r < reuse.kept.size(); ++r)
    if (reuse.kept[r] != 0) kept.push_back(after.rows[r].kind);
  return after;
}

void expectSameLanes(const LaneModel& a, const LaneModel& b, const std::string& what) {
  EXPECT_EQ(a.geometry, b.geometry) << what;
  EXPECT_EQ(a.height, b.height) << what;
  ASSERT_EQ(a.rows.size(), b.rows.size()) << what;
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    const LaneRow& x = a.rows[r];
    const LaneRow& y = b.rows[r];
    EXPECT_EQ(x.kind, y.kind) << what << ", row " << r;
    EXPECT_EQ(x.label, y.label) << what << ", row " << r;
    EXPECT_EQ(x.top, y.top) << what << ", row " << r;
    EXPECT_EQ(x.track, y.track) << what << ", row " << r;
    EXPECT_EQ(x.items, y.items) << what << ", row " << r;
    ASSERT_EQ(x.blocks.size(), y.blocks.size()) << what << ", row " << r;
    for (std::size_t i = 0; i < x.blocks.size(); ++i) {
      EXPECT_EQ(x.blocks[i].id, y.blocks[i].id) << what << ", row " << r;
      EXPECT_EQ(x.blocks[i].start, y.blocks[i].start) << what << ", row " << r;
      EXPECT_EQ(x.blocks[i].duration, y.blocks[i].duration) << what << ", row " << r;
    }
  }
}

struct Edit {
  std::string name;
  std::function<void(DemoProject&)> change;
  // The rows that read nothing the edit changed, in row order.
  std::vector<K> kept;
};

TEST(LaneReuse, RowsKeptOnlyWhereTheEditChangedNothingTheyRead) {
  const std::vector<Edit> edits = {
      {"split a clip", [](DemoProject& p) { p.timeline.split(7); }, {K::zoom, K::text, K::captions}},
      {"move a zoom",
       [](DemoProject& p) { p.zoomEvents[0].start = 4; },
       {K::video, K::text, K::privacy, K::captions}},
      {"retitle a text overlay",
       [](DemoProject& p) { p.overlays[0].kind = OverlayKind::title("Bye"); },
       {K::video, K::zoom, K::captions}},
      {"move a blur region",
       [](DemoProject& p) { p.overlays[1].start = 8; },
       {K::video, K::zoom, K::captions}},
      {"narrow a cover",
       [](DemoProject& p) { p.redactions[0].end = 12; },
       {K::video, K::zoom, K::text, K::captions}},
      {"drop the silence",
       [](DemoProject& p) { p.silences.clear(); },
       {K::zoom, K::text, K::privacy, K::captions}},
      {"reword a caption",
       [](DemoProject& p) { p.captions.cues.mutate()[1].text = "Goodbye"; },
       {K::video, K::zoom, K::text, K::privacy}},
      {"mute the microphone",
       [](DemoProject& p) { p.audioTracks[0].isMuted = true; },
       {K::video, K::zoom, K::text, K::privacy, K::captions}},
  };
  for (const Edit& edit : edits) {
    const DemoProject before = everyLane();
    DemoProject after = before;
    edit.change(after);
    const LaneModel was = LaneModels::build(&before, {}, {}, geometryOf(before), false);

    std::vector<K> kept;
    const LaneModel edited = rebuilt(was, before, after, kept);
    expectSameLanes(edited, LaneModels::build(&after, {}, {}, geometryOf(after), false), edit.name);
    EXPECT_EQ(kept, edit.kept) << edit.name;

    std::vector<K> keptOnUndo;
    const LaneModel undone = rebuilt(edited, after, before, keptOnUndo);
    expectSameLanes(undone, was, edit.name + ", undone");
    EXPECT_EQ(keptOnUndo, edit.kept) << edit.name << ", undone";
  }
}

TEST(LaneReuse, NothingKeptForAnotherSelectionGeometryOrDocument) {
  const DemoProject p = everyLane();
  const LaneModel was = LaneModels::build(&p, {}, {}, geometryOf(p), false);

  std::vector<K> kept;
  const EditorSelection clip = EditorSelection::clip(p.timeline.clips[0].id);
  const LaneModel selected = rebuilt(was, p, p, kept, clip);
  EXPECT_TRUE(kept.empty()) << "the lanes were built for another selection";
  expectSameLanes(selected, LaneModels::build(&p, clip, {}, geometryOf(p), false), "selected");

  DemoProject longer = p;
  longer.timeline.clips[0].duration = 25;
  kept.clear();
  const LaneModel stretched = rebuilt(was, p, longer, kept);
  EXPECT_TRUE(kept.empty()) << "every row moves under another scale";
  expectSameLanes(stretched, LaneModels::build(&longer, {}, {}, geometryOf(longer), false), "longer");
}

TEST(LaneReuse, ChangedAreasSkipTheRowsKept) {
  const DemoProject before = everyLane();
  DemoProject after = before;
  after.zoomEvents[0].start = 4;
  LaneModel was = LaneModels::build(&before, {}, {}, geometryOf(before), false);
  const LaneModel copy = was;
  const LaneInputs inputs = LaneInputs::of(&before, {}, {}, geometryOf(before), false);
  LaneReuse reuse{was, inputs, {}};
  const LaneModel now = LaneModels::build(&after, {}, {}, geometryOf(after), false, &reuse);
  const auto areas = LaneChanges::changedAreas(was, now, reuse.kept);
  ASSERT_TRUE(areas);
  EXPECT_EQ(*areas, *LaneChanges::changedAreas(copy, now))
      << "the zoom's old and new places, and nothing else";
}

}  // namespace vx::lane_reuse_tests
