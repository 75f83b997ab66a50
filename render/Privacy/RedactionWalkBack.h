#pragma once
// Where a text new at a recognition stood on the pictures before it, when it came into view by
// moving (a page or a terminal scrolled it in from an edge): the scan walks back picture by picture
// from the recognition, following the picture around the text's box, so that its cover is at the
// text's place in each frame from the first frame any of it showed, not at the place it was found
// in, where other text stood meanwhile.

#include <expected>
#include <vector>

#include "core/Privacy/RedactionSighting.h"
#include "platform/media/PixelBuffer.h"
#include "render/Export/ExportError.h"
#include "render/Source/FrameSource.h"

namespace vx::RedactionScanner {

// Pictures walked back at most for one text; a text still moving that far back is left to the
// cover that reaches back to the recognition before.
inline constexpr int kMostWalkedPictures = 256;

// The sightings of `found` (read on `seen`, the picture at `t`) on the pictures before `t`, oldest
// first, each timed at the instant its picture came on screen and told to have stood where the one
// before found it up to the next; none when the picture around the text did not move in the last
// picture before `t`, or the move cannot be told. Pictures are read back `step` seconds at a time.
// The oldest carries `entered` where the walk saw the text come in: before it, the text's box had
// left the screen or showed none of the text.
std::expected<std::vector<RedactionSighting>, ExportError> walkBack(FrameSource& source,
                                                                    const PixelBuffer& seen,
                                                                    const RedactionSighting& found, double t,
                                                                    double step);

}  // namespace vx::RedactionScanner
