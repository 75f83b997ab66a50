#pragma once
// The privacy scan's findings followed over every picture the movie shows between two of its
// samples where they moved: where each stood on each picture, at the instant that picture came on
// screen, so that a cover steps with its text from frame to frame instead of holding the places of
// both samples over the stretch between them (and the field or the line around the text with them).

#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "core/Privacy/RedactionSighting.h"
#include "platform/media/PixelBuffer.h"
#include "render/Export/ExportError.h"
#include "render/Source/FrameSource.h"

namespace vx::RedactionScanner {

// Pictures followed between two samples at most; a movie that changes more often than that is
// left to the covers that hold both places.
inline constexpr int kMostSteppedPictures = 256;

struct PictureSteps {
  // The findings on each picture after the sample's on which one of them moved or was lost, timed
  // at the instant the picture comes on screen, before `to`.
  std::vector<RedactionSighting> between;
  // For each finding at `to`, whether the frames since the last of its sightings before (in
  // `between`, else at `from`) showed it where that one has it.
  std::vector<bool> heldAtTo;
};

// The findings `found` of the sample at `from` (on `fromPicture`) followed over the pictures that
// come on screen after it up to `to` (whose picture and findings are `toPicture` and `atTo`). A
// finding is `heldBefore` where its place before was told by a reading or its own pixels; one
// whose move cannot be told is left out from that picture on. On the picture at `to` the findings
// `atTo` holds stand where it found them. Nothing when the source cannot tell when its pictures
// change, or the pictures it shows at `from` and `to` are not those the samples saw.
std::expected<PictureSteps, ExportError> pictureSteps(FrameSource& source,
                                                      std::span<const RedactionSighting> found, double from,
                                                      const PixelBuffer& fromPicture, double to,
                                                      const PixelBuffer& toPicture,
                                                      std::span<const RedactionSighting> atTo);

}  // namespace vx::RedactionScanner
