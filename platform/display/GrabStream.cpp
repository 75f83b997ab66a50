#include "platform/display/GrabStream.h"

#include <utility>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/TickGrid.h"

namespace vx {

std::unique_ptr<GrabStream> GrabStream::start(std::unique_ptr<FrameGrabber> grabber,
                                              std::chrono::nanoseconds interval, const Clock& clock,
                                              GrabStreamHandlers handlers) {
  std::unique_ptr<GrabStream> stream(new GrabStream());
  if (interval <= std::chrono::nanoseconds::zero()) interval = std::chrono::nanoseconds(1);
  stream->thread_ = std::jthread([raw = stream.get(), grabber = std::move(grabber), interval, &clock,
                                  handlers = std::move(handlers)](std::stop_token stop) mutable {
    raw->run(std::move(stop), std::move(grabber), interval, clock, std::move(handlers));
  });
  return stream;
}

GrabStream::~GrabStream() { stop(); }

void GrabStream::stop() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void GrabStream::run(std::stop_token stop, std::unique_ptr<FrameGrabber> grabber,
                     std::chrono::nanoseconds interval, const Clock& clock, GrabStreamHandlers handlers) {
  auto due = clock.now();
  while (!stop.stop_requested()) {
    if (!clock.sleepUntil(due, stop)) return;
    if (!handlers.wantsFrame || handlers.wantsFrame()) {
      auto frame = grabber->grab();
      if (!frame) {
        failed_ = true;
        if (handlers.onStop) handlers.onStop(frame.error());
        return;
      }
      if (stop.stop_requested()) return;
      if (handlers.onFrame) handlers.onFrame(std::move(*frame));
    }
    // Skips the grabs that a slow grab or handler has missed.
    due = TickGrid::next(due, interval, clock.now());
  }
}

}  // namespace vx
