// Where an edit changed the timeline's lanes: the parts to repaint, or all of it.

#include <gtest/gtest.h>

#include "app/Timeline/LaneChanges.h"

namespace vx::lane_changes_tests {

LaneItem block(ItemKind kind, double x, double width) {
  LaneItem item;
  item.kind = kind;
  item.id = UUID::random();
  item.rect = {x, 40, width, LaneModel::kBlockHeight};
  return item;
}

LaneModel lanes(std::vector<LaneItem> first, std::vector<LaneItem> second = {}) {
  LaneModel model;
  model.hasProject = true;
  for (auto* items : {&first, &second}) {
    LaneRow row;
    row.top = model.rows.empty() ? 40 : 70;
    for (LaneItem& item : *items) item.rect.y = row.top;
    row.items = std::move(*items);
    model.rows.push_back(std::move(row));
  }
  model.height = 100;
  return model;
}

TEST(LaneChanges, AreasCoverWhatChangedAndWhatPaintsWithIt) {
  const std::vector<LaneItem> clips = {block(ItemKind::clip, 100, 50), block(ItemKind::clip, 150, 50),
                                       block(ItemKind::clip, 200, 50)};
  std::vector<LaneItem> zooms;
  for (int i = 0; i < 5; ++i) zooms.push_back(block(ItemKind::zoom, 100 + i * 4, 6));
  zooms.push_back(block(ItemKind::zoom, 300, 6));
  const LaneModel before = lanes(clips, zooms);

  struct Case {
    const char* name;
    LaneModel after;
    std::optional<std::vector<std::pair<double, double>>> spans;  // x ranges, less the edge room
    std::vector<double> tops;
  };
  std::vector<Case> cases;
  cases.push_back({"nothing changed", before, std::vector<std::pair<double, double>>{}, {}});
  {
    // A split: one clip becomes two in its place; the touching neighbours stay as they were.
    LaneModel split = before;
    auto& items = split.rows[0].items;
    items[1].rect.width = 20;
    LaneItem second = block(ItemKind::clip, 170, 30);
    second.rect.y = 40;
    items.insert(items.begin() + 2, second);
    cases.push_back({"a split clip", split, std::vector<std::pair<double, double>>{{150, 200}}, {40}});
  }
  {
    // One zoom of a run of overlapping ones moves: the whole run repaints, the lone one not.
    LaneModel moved = before;
    moved.rows[1].items[2].rect.x += 1;
    cases.push_back({"a zoom in a run", moved, std::vector<std::pair<double, double>>{{100, 122}}, {70}});
  }
  {
    LaneModel removed = before;
    removed.rows[1].items.pop_back();
    cases.push_back(
        {"the last zoom removed", removed, std::vector<std::pair<double, double>>{{300, 306}}, {70}});
  }
  {
    LaneModel scaled = before;
    scaled.geometry.duration = 20;
    cases.push_back({"another geometry", scaled, std::nullopt, {}});
  }
  {
    LaneModel more = before;
    more.rows.push_back(LaneRow{});
    cases.push_back({"another row", more, std::nullopt, {}});
  }
  for (const Case& c : cases) {
    const auto areas = LaneChanges::changedAreas(before, c.after);
    ASSERT_EQ(areas.has_value(), c.spans.has_value()) << c.name;
    if (!areas) continue;
    ASSERT_EQ(areas->size(), c.spans->size()) << c.name;
    for (std::size_t i = 0; i < areas->size(); ++i) {
      const ItemRect& area = (*areas)[i];
      EXPECT_LE(area.x, (*c.spans)[i].first - 1) << c.name;
      EXPECT_GE(area.right(), (*c.spans)[i].second + 1) << c.name;
      EXPECT_LT(area.right(), (*c.spans)[i].second + 5) << c.name;
      EXPECT_GT(area.x, (*c.spans)[i].first - 5) << c.name;
      EXPECT_LE(area.y, c.tops[i] - 1) << c.name;
      EXPECT_GE(area.bottom(), c.tops[i] + TimelineGeometry::kLaneHeight + 1) << c.name;
    }
  }
}

// The label column stays as it was while every item moves; a name, colour, button, place or the
// direction's state changed is drawn there again.
TEST(LaneChanges, TheLabelColumnIsTheSameWhileOnlyItemsMove) {
  const LaneModel before = lanes({block(ItemKind::clip, 100, 20)}, {block(ItemKind::zoom, 150, 10)});
  LaneModel moved = lanes({block(ItemKind::clip, 101, 19)}, {block(ItemKind::zoom, 149, 10)});
  moved.geometry.duration = 19;
  EXPECT_TRUE(LaneChanges::sameLabelColumn(before, moved));
  const struct {
    const char* name;
    void (*change)(LaneModel&);
  } cases[] = {
      {"renamed", [](LaneModel& m) { m.rows[1].label = "Zoom"; }},
      {"tinted", [](LaneModel& m) { m.rows[1].tint = LaneTint::zoom; }},
      {"faded", [](LaneModel& m) { m.rows[0].tintOpacity = 0.6; }},
      {"with buttons", [](LaneModel& m) { m.rows[0].hasAccessory = true; }},
      {"moved down", [](LaneModel& m) { m.rows[1].top += 30; }},
      {"directing", [](LaneModel& m) { m.isDirecting = true; }},
      {"a row less", [](LaneModel& m) { m.rows.pop_back(); }},
  };
  for (const auto& c : cases) {
    LaneModel after = moved;
    c.change(after);
    EXPECT_FALSE(LaneChanges::sameLabelColumn(before, after)) << c.name;
  }
}

}  // namespace vx::lane_changes_tests
