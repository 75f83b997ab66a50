#pragma once
// Which picture of a screen-cast stream first shows the screen as it stood after a change of ours
// (the countdown leaving it), and the wait for that picture. The desktop may have begun a picture
// before the change reached it and finish it after: the first picture made after the change shows
// it only once it has stood alone for a while (the desktop makes the next one as soon as it can
// where the one it had begun still showed the screen as it was); the picture after that one shows
// it always. How soon it can is its own pace: GNOME's compositor, headless on a busy machine, made
// its pictures 0.15 to 0.7 s apart, where a picture alone for a fixed 0.3 s proved nothing.
// A window's new content may also reach the desktop after its new place does (XWayland hands a
// window's drawing to the compositor in its own time), so where our windows' drawings are known the
// picture must show them too.

#include <chrono>
#include <span>

#include "platform/display/ScreenPatch.h"
#include "platform/media/StreamPicture.h"

namespace vx {

class Clock;
class PipeWireStream;

namespace ScreenChangeWait {

// The least a first picture made after the change stands alone before it is taken: twice the time
// between it and the picture before (the desktop's pace as it is now), and never less than this.
inline constexpr std::chrono::nanoseconds kSettleTime = std::chrono::milliseconds(300);
// A desktop sends no picture while nothing changes on the part of the screen recorded.
inline constexpr std::chrono::nanoseconds kLongestWait = std::chrono::seconds(1);
// Once a picture's times show the change, how long the wait goes on for one that shows our
// windows' drawing too: a busy desktop sends the pictures of a window's new place and of another
// window's going well before their new drawing (the countdown's row and disc still in them).
inline constexpr std::chrono::nanoseconds kLongestDrawingWait = std::chrono::seconds(5);

// How long `picture`, were it the first made after a change, stands alone before it is taken.
std::chrono::nanoseconds aloneFor(const StreamPicture& picture);

// Whether `picture` shows the screen as it stood from `changedAt` on, at `now` (host clock).
bool showsChange(const StreamPicture& picture, std::chrono::nanoseconds changedAt,
                 std::chrono::nanoseconds now);

// Whether `picture` shows what our windows drew: none of `patches` (in the picture's pixels) that
// can be told in it is missing.
bool showsPatches(const PixelBuffer& picture, std::span<const ScreenPatch> patches);

// Waits until the stream's latest picture shows the change and `patches`, for kLongestWait on
// `clock` at most, or until the first picture made since has stood alone long enough where that is
// later; a picture whose times show the change is taken at kLongestDrawingWait even where it does
// not show the patches. False when none showed both by then or the stream ended.
bool waitForChange(const PipeWireStream& stream, std::chrono::nanoseconds changedAt, const Clock& clock,
                   std::span<const ScreenPatch> patches = {});

}  // namespace ScreenChangeWait
}  // namespace vx
