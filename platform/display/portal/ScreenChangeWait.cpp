#include "platform/display/portal/ScreenChangeWait.h"

#include <algorithm>
#include <thread>

#include "platform/dispatch/Clock.h"
#include "platform/media/pipewire/PipeWireStream.h"

namespace vx::ScreenChangeWait {

std::chrono::nanoseconds aloneFor(const StreamPicture& picture) {
  const std::chrono::nanoseconds pace =
      picture.madeAfter ? picture.madeAt - *picture.madeAfter : std::chrono::nanoseconds{};
  return std::max(kSettleTime, 2 * pace);
}

bool showsChange(const StreamPicture& picture, std::chrono::nanoseconds changedAt,
                 std::chrono::nanoseconds now) {
  if (picture.madeAfter && *picture.madeAfter >= changedAt) return true;
  return picture.madeAt >= changedAt && now - picture.madeAt >= aloneFor(picture);
}

bool showsPatches(const PixelBuffer& picture, std::span<const ScreenPatch> patches) {
  return std::none_of(patches.begin(), patches.end(), [&](const ScreenPatch& patch) {
    return patchLook(picture, patch) == PatchLook::notShown;
  });
}

bool waitForChange(const PipeWireStream& stream, std::chrono::nanoseconds changedAt, const Clock& clock,
                   std::span<const ScreenPatch> patches) {
  // The pictures come on PipeWire's thread and say nothing of their coming: a look every few
  // milliseconds finds each well within a frame.
  constexpr auto kLook = std::chrono::milliseconds(5);
  // Each picture is compared with the patches once.
  std::uint64_t compared = 0;
  bool showsDrawn = false;
  const auto begun = clock.now();
  const auto deadline = begun + kLongestWait;
  for (; !stream.hasEnded(); std::this_thread::sleep_for(kLook)) {
    const auto now = clock.now();
    const auto picture = stream.latestPicture();
    if (picture && showsChange(*picture, changedAt, now)) {
      if (picture->sequence != compared) {
        compared = picture->sequence;
        showsDrawn = picture->image && showsPatches(*picture->image, patches);
      }
      if (showsDrawn) return true;
      // Where our drawing never shows (a desktop that changes its colours), the recording starts
      // on the pictures' times alone.
      if (now >= begun + kLongestDrawingWait) return false;
      continue;
    }
    // A picture made after the change is waited on until it has stood alone long enough (it shows
    // the change then), however late it came.
    const bool madeSince = picture && picture->madeAt >= changedAt;
    if (now >= deadline && !madeSince) return false;
  }
  return false;
}

}  // namespace vx::ScreenChangeWait
