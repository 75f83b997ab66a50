#include "app/Timeline/LaneChanges.h"

#include <algorithm>
#include <span>

namespace vx::LaneChanges {

namespace {

// Antialiased edges reach a little past an item's rectangle.
constexpr double kEdgeRoom = 2;
// Blocks that only touch (one ends where the next begins) are not one run.
constexpr double kLeastOverlap = 0.01;

// What a row draws in the label column.
bool sameLabel(const LaneRow& a, const LaneRow& b) {
  return a.label == b.label && a.tint == b.tint && a.tintOpacity == b.tintOpacity && a.top == b.top &&
         a.hasAccessory == b.hasAccessory;
}

bool sameRow(const LaneRow& a, const LaneRow& b) {
  return sameLabel(a, b) && a.kind == b.kind && a.track == b.track && a.role == b.role;
}

// The lanes' frame: the ruler, the height, the directing mode and how many rows there are.
bool sameFrame(const LaneModel& before, const LaneModel& after) {
  return before.rulerTop == after.rulerTop && before.height == after.height &&
         before.isDirecting == after.isDirecting && before.rows.size() == after.rows.size();
}

struct Span {
  double left = 0;
  double right = 0;
};

void widen(Span& span, std::span<const LaneItem> items) {
  for (const LaneItem& item : items) {
    span.left = std::min(span.left, item.rect.x);
    span.right = std::max(span.right, item.rect.right());
  }
}

// Takes in every block that overlaps the span, and what overlaps those, until none is left.
void takeInOverlapping(Span& span, std::span<const LaneItem> before, std::span<const LaneItem> after) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const std::span<const LaneItem> items : {before, after}) {
      for (const LaneItem& item : items) {
        if (!LaneModels::drawnAsBlock(item.kind) || item.rect.x >= span.right - kLeastOverlap ||
            item.rect.right() <= span.left + kLeastOverlap)
          continue;
        if (item.rect.x < span.left || item.rect.right() > span.right) {
          span.left = std::min(span.left, item.rect.x);
          span.right = std::max(span.right, item.rect.right());
          grew = true;
        }
      }
    }
  }
}

}  // namespace

bool sameLabelColumn(const LaneModel& before, const LaneModel& after) {
  if (!sameFrame(before, after)) return false;
  for (std::size_t r = 0; r < after.rows.size(); ++r)
    if (!sameLabel(before.rows[r], after.rows[r])) return false;
  return true;
}

std::optional<std::vector<ItemRect>> changedAreas(const LaneModel& before, const LaneModel& after,
                                                  std::span<const std::uint8_t> kept) {
  if (!(before.geometry == after.geometry) || !sameFrame(before, after) ||
      before.hasProject != after.hasProject)
    return std::nullopt;
  std::vector<ItemRect> areas;
  for (std::size_t r = 0; r < after.rows.size(); ++r) {
    if (r < kept.size() && kept[r] != 0) continue;
    const LaneRow& was = before.rows[r];
    const LaneRow& is = after.rows[r];
    if (!sameRow(was, is)) return std::nullopt;
    const std::span<const LaneItem> old(was.items);
    const std::span<const LaneItem> now(is.items);
    std::size_t first = 0;
    while (first < old.size() && first < now.size() && old[first] == now[first]) ++first;
    if (first == old.size() && first == now.size()) continue;
    std::size_t last = 0;
    while (last < old.size() - first && last < now.size() - first &&
           old[old.size() - 1 - last] == now[now.size() - 1 - last])
      ++last;
    const auto changedOld = old.subspan(first, old.size() - first - last);
    const auto changedNow = now.subspan(first, now.size() - first - last);
    Span span{changedOld.empty() ? changedNow.front().rect.x : changedOld.front().rect.x, 0};
    span.right = span.left;
    widen(span, changedOld);
    widen(span, changedNow);
    takeInOverlapping(span, old, now);
    areas.push_back({span.left - kEdgeRoom, is.top - kEdgeRoom, span.right - span.left + 2 * kEdgeRoom,
                     TimelineGeometry::kLaneHeight + 2 * kEdgeRoom});
  }
  return areas;
}

}  // namespace vx::LaneChanges
