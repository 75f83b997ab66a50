#pragma once
// Where a text new at a recognition first came on screen. The scan looks back over the frames
// before, at the picture under the text's box, so that its cover starts with the first frame that
// showed it (or the part of it drawn first), also where the recognition before read it wrong or
// did not read its rows.

#include <expected>
#include <map>
#include <memory>

#include "core/Util/NormalizedRect.h"
#include "render/Export/ExportError.h"
#include "render/Privacy/RedactionMotion.h"
#include "render/Source/FrameSource.h"

namespace vx::RedactionScanner::LookBack {

// Frames are told apart down to this interval (source seconds).
inline constexpr double kResolution = 0.004;
// Steps looked back at most; a text shown longer than that was before the examinations around it.
inline constexpr int kMostSteps = 8;

// Whether `earlier` shows under `box` part of what `seen` shows there and nothing else: some of
// the text's ink in its place and little ink of anything other.
bool showsPartOf(const Motion::LumaPlane& seen, const Motion::LumaPlane& earlier, const NormalizedRect& box);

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
// `seen` (the frame at `seenAt`), not before `earliest`: the frames `step` apart back from `seenAt`
// while they show it, then the frames of the last step read forward, kResolution apart, up to the
// first that does.
std::expected<double, ExportError> appearance(EarlierFrames& frames, const Motion::LumaPlane& seen,
                                              const NormalizedRect& box, double seenAt, double step,
                                              double earliest);

}  // namespace vx::RedactionScanner::LookBack
