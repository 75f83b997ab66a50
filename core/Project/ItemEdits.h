#pragma once
// What an edit of one timed item means, in one place for every caller (the timeline, the
// inspectors, the canvas overlay; layout cues and camera moves have theirs in CameraLane and
// DemoProject): which fields change, that an item the user edits is no longer
// automatic (no automatic pass replaces it afterwards), and the order a list keeps. Each command
// finds its item by id and tells whether it found one; a missing id changes nothing.

#include <functional>

#include "core/Project/DemoProject.h"
#include "core/Util/UUID.h"

namespace vx::ItemEdits {

// Whether an edit makes the item the user's or leaves its mark as it was (a privacy region found
// by the scanner stays the scanner's when moved, so that a new scan still replaces it).
enum class Ownership { takeOver, keep };

// --- Zooms ---

// A camera-style zoom's centre stays where the zoomed picture still covers the canvas: within
// 0.5 / scale of the edges, the middle at a scale of 1 or less. Loupes are left as they are.
void applyCentreRule(ZoomEvent& zoom);
// Moves the zoom to `start`; the list stays in time order.
bool moveZoom(DemoProject& project, const UUID& id, double start);
// Resizes the zoom as a timeline edge drag does (ItemResizing::resize).
bool resizeZoom(DemoProject& project, const UUID& id, double start, double duration);
// Any other change of the zoom's fields, then the centre rule.
bool editZoom(DemoProject& project, const UUID& id, const std::function<void(ZoomEvent&)>& change);

// --- Overlays (texts and privacy regions) ---

bool moveOverlay(DemoProject& project, const UUID& id, double start, Ownership ownership);
bool resizeOverlay(DemoProject& project, const UUID& id, double start, double duration, Ownership ownership);
bool editOverlay(DemoProject& project, const UUID& id, const std::function<void(Overlay&)>& change,
                 Ownership ownership);

// Whose an overlay becomes when the user edits it: a text is taken over; a privacy region (one
// that covers part of the recording) keeps its mark.
Ownership ownershipOf(const Overlay& overlay);

// --- Lists given whole ---

// The zooms and overlays of `after` that an agent's patch gave whole in place of `before`'s: each
// item that keeps its id but changes in more than its mark is edited as above (a zoom and a text
// become the user's, a zoom keeps the centre rule), and the zooms are put in time order.
void adoptReplacedItems(const DemoProject& before, DemoProject& after);

// --- Captions ---

// Moves the cue with its words (ItemResizing::move).
bool moveCaption(DemoProject& project, const UUID& id, double start);
bool resizeCaption(DemoProject& project, const UUID& id, double start, double duration);

}  // namespace vx::ItemEdits
