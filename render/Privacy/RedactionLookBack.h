#pragma once
// Where a text new at a recognition first came on screen. The scan looks back over the frames
// before, at the picture under the text's box, so that its cover starts with the first frame that
// showed it (or the part of it drawn first), also where the recognition before read it wrong or
// did not read its rows.

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "core/Util/NormalizedRect.h"
#include "render/Export/ExportError.h"
#include "render/Privacy/RedactionMotion.h"
#include "render/Source/FrameSource.h"

namespace vx::RedactionScanner::LookBack {

// Frames are told apart down to this interval (source seconds).
inline constexpr double kResolution = 0.004;

// Whether `earlier` shows under `box` part of what `seen` shows there and nothing else: some of
// the text's ink in its place and little ink of anything other.
bool showsPartOf(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier, const NormalizedRect& box);

// What `earlier` shows of the text in `box` of `seen` moved `dx`, `dy` pixels: the moved box, cut
// to the rows that show a little of the text's ink there (the rows of a line that a page has
// scrolled into view so far), whatever else stands around it; none when it shows none.
std::optional<NormalizedRect> partShown(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier,
                                        const NormalizedRect& box, int dx, int dy);

// How far the text in `box` of `seen`, found `dx`, `dy` pixels away in `earlier`, moved on from
// there: the shift up and down or across that puts the most of its ink in place, told only where
// that is clearly more than standing still puts (none otherwise). For a text coming into view past
// an edge on a bare page, where its own rows are all that moved.
std::optional<std::pair<int, int>> inkMove(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier,
                                           const NormalizedRect& box, int dx, int dy);

// The earlier frames of one recognition's look back, shared by the texts it found new: the
// pictures at the times stepped back to, each converted once.
class EarlierFrames {
 public:
  explicit EarlierFrames(FrameSource& source) : source_(source) {}
  // The picture on screen at `t`; null when none has been decoded for it.
  std::expected<std::shared_ptr<const Motion::LumaPlane>, ExportError> at(double t);
  // The same, read on from the frames read before, not kept for the other texts.
  std::expected<std::shared_ptr<const Motion::LumaPlane>, ExportError> readOn(double t);

 private:
  FrameSource& source_;
  std::map<double, std::shared_ptr<const Motion::LumaPlane>> stepped_;
  std::shared_ptr<const PixelBuffer> lastPicture_;
  std::shared_ptr<const Motion::LumaPlane> lastPlane_;
};

// A time at most kResolution before the first frame that showed part of the text in `box` of
// `seen` (the frame at `seenAt`), not before `earliest`, however long the text stood there: frames
// back from `seenAt` at distances that double while they show it, the stretch between the last
// that showed it and the first that did not halved down to one `step`, then the frames of that
// step read forward, kResolution apart, up to the first that does.
std::expected<double, ExportError> appearance(EarlierFrames& frames, const Motion::LumaPlane& seen,
                                              const NormalizedRect& box, double seenAt, double step,
                                              double earliest);

}  // namespace vx::RedactionScanner::LookBack
