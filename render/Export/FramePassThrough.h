#pragma once
// The frames of a movie export whose picture is the recording exactly as it was decoded: nothing
// drawn over it, nothing around it, mapped onto a canvas of its own size pixel for pixel. Such a
// frame reaches the encoder as the decoder's own planes, with no upload, composite or read-back.
// Pure: no GPU is touched.

#include <memory>
#include <optional>

#include "platform/media/DecodedPlanes.h"
#include "platform/media/PlanarPicture.h"

namespace vx {

struct DemoProject;
struct FrameState;

namespace FramePassThrough {

// Whether the encoder takes pictures as the decoder gives them: 8-bit 4:2:0 in memory. ProRes
// (4:2:2 10-bit) and hardware encoders (which take no planes in memory) never do.
bool writerTakes(std::optional<PlanarPicture::Format> format);

// Whether frame `state` of `project` would show a picture of the canvas's size as it is: no
// title card, scene transition, camera, pointer, click, loupe, overlay, region effect, caption or
// watermark; the picture filling the canvas with no corner radius, border, shadow, frame or inset;
// no zoom or motion blur, and its texels read one for one from the top-left corner. Independent of
// the picture, so that the decoder is asked for planes only where they may be used.
bool mayPass(const FrameState& state, const DemoProject& project);

// Whether `picture` may stand for frame `state`: of the canvas's size, in the matrix and range the
// encoder tags its frames with (BT.709, limited range), so that handing it on changes no colour.
// The check that follows mayPass() once the picture is read.
bool pictureFits(const FrameState& state, const DecodedPlanes& picture);

// mayPass() and pictureFits() together.
bool passes(const FrameState& state, const DemoProject& project, const DecodedPlanes& picture);

// The picture's planes copied into the encoder's layout (8-bit 4:2:0); nothing for planes that
// are not valid.
std::shared_ptr<const PlanarPicture> encoderPlanes(const DecodedPlanes& picture);

}  // namespace FramePassThrough
}  // namespace vx
