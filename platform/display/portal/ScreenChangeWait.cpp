#include "platform/display/portal/ScreenChangeWait.h"

#include <thread>

#include "platform/dispatch/Clock.h"
#include "platform/media/pipewire/PipeWireStream.h"

namespace vx::ScreenChangeWait {

bool showsChange(const StreamPicture& picture, std::chrono::nanoseconds changedAt,
                 std::chrono::nanoseconds now) {
  if (picture.madeAfter && *picture.madeAfter >= changedAt) return true;
  return picture.madeAt >= changedAt && now - picture.madeAt >= kSettleTime;
}

bool waitForChange(const PipeWireStream& stream, std::chrono::nanoseconds changedAt, const Clock& clock) {
  // The pictures come on PipeWire's thread and say nothing of their coming: a look every few
  // milliseconds finds each well within a frame.
  constexpr auto kLook = std::chrono::milliseconds(5);
  for (const auto deadline = clock.now() + kLongestWait; !stream.hasEnded();
       std::this_thread::sleep_for(kLook)) {
    const auto now = clock.now();
    if (const auto picture = stream.latestPicture(); picture && showsChange(*picture, changedAt, now))
      return true;
    if (now >= deadline) return false;
  }
  return false;
}

}  // namespace vx::ScreenChangeWait
