#pragma once
// Which picture of a screen-cast stream first shows the screen as it stood after a change of ours
// (the countdown leaving it), and the wait for that picture. The desktop may have begun a picture
// before the change reached it and finish it after: the first picture made after the change shows
// it only once it has stood alone for a while (the desktop makes the next one at once where the
// one it had begun still showed the screen as it was); the picture after that one shows it always.

#include <chrono>

#include "platform/media/StreamPicture.h"

namespace vx {

class Clock;
class PipeWireStream;

namespace ScreenChangeWait {

// GNOME's compositor, headless on a busy machine, took up to a quarter of a second between two
// pictures.
inline constexpr std::chrono::nanoseconds kSettleTime = std::chrono::milliseconds(300);
// A desktop sends no picture while nothing changes on the part of the screen recorded.
inline constexpr std::chrono::nanoseconds kLongestWait = std::chrono::seconds(1);

// Whether `picture` shows the screen as it stood from `changedAt` on, at `now` (host clock).
bool showsChange(const StreamPicture& picture, std::chrono::nanoseconds changedAt,
                 std::chrono::nanoseconds now);

// Waits until the stream's latest picture shows the change, for kLongestWait on `clock` at most;
// false when none did by then or the stream ended.
bool waitForChange(const PipeWireStream& stream, std::chrono::nanoseconds changedAt, const Clock& clock);

}  // namespace ScreenChangeWait
}  // namespace vx
