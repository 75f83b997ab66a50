#pragma once
// Grabs a target at a steady rate on a thread of its own and hands each frame on, until it is
// stopped or the grab fails.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/display/GrabError.h"
#include "platform/display/ScreenGrabber.h"

namespace vx {

class Clock;

struct GrabStreamHandlers {
  // Each frame, on the stream's thread.
  std::function<void(ScreenFrame)> onFrame;
  // At most once, on the stream's thread, when a grab fails; no frame follows.
  std::function<void(GrabError)> onStop;
  // Asked before each grab when set: false skips that grab, so that changes wait in the grabber
  // for a consumer that has fallen behind instead of being read and thrown away.
  std::function<bool()> wantsFrame{};
};

class GrabStream {
 public:
  // Grabs once every `interval` on `clock`, the first at once. A grab that falls behind skips the
  // grabs it missed rather than catching up in a burst, and stands for the slot nearest to the
  // moment it is made; each frame counts the slots skipped (or declined by `wantsFrame`) since the
  // one before.
  static std::unique_ptr<GrabStream> start(std::unique_ptr<FrameGrabber> grabber,
                                           std::chrono::nanoseconds interval, const Clock& clock,
                                           GrabStreamHandlers handlers);
  // Stops.
  ~GrabStream();
  GrabStream(const GrabStream&) = delete;
  GrabStream& operator=(const GrabStream&) = delete;

  // No handler runs after this returns. Not to be called from a handler.
  void stop();
  // Whether the stream ended on its own with a failed grab.
  bool hasFailed() const { return failed_.load(); }
  // Asks for the next grab to read the target whole (FrameGrabber::refresh); false when the
  // grabber has no such thing, and its next frame comes as it would have.
  bool refresh();

 private:
  GrabStream() = default;
  void run(std::stop_token stop, std::unique_ptr<FrameGrabber> grabber, std::chrono::nanoseconds interval,
           const Clock& clock, GrabStreamHandlers handlers);

  std::atomic<bool> failed_{false};
  std::atomic<bool> refreshes_{false};
  std::atomic<bool> refreshWanted_{false};
  std::jthread thread_;
};

}  // namespace vx
