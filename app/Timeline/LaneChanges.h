#pragma once
// Where two lane models of one timeline differ, so that after an edit the content repaints what
// changed rather than the whole recording.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/Timeline/LaneModel.h"

namespace vx::LaneChanges {

// The areas (content points, room for antialiasing included) that show something else in `after`
// than in `before`; none when all of it may (another geometry, other rows, another label column).
// A block that overlaps a changed one is in the area with it: overlapping blocks of one look are
// painted as one run, whose depth follows all of them. Rows marked in `kept` were moved from
// `before` into `after` unchanged (LaneReuse) and are not compared.
std::optional<std::vector<ItemRect>> changedAreas(const LaneModel& before, const LaneModel& after,
                                                  std::span<const std::uint8_t> kept = {});

// Whether the label column (each row's name, colour and buttons, at the row's place, over the
// ruler's band) shows in `after` what it showed in `before`: a new scale or an edit that moves
// every item after it leaves the names as they were.
bool sameLabelColumn(const LaneModel& before, const LaneModel& after);

}  // namespace vx::LaneChanges
