#include "platform/display/GrabStream.h"

#include <utility>

#include "platform/dispatch/Clock.h"

namespace vx {

std::unique_ptr<GrabStream> GrabStream::start(std::unique_ptr<FrameGrabber> grabber,
                                              std::chrono::nanoseconds interval, const Clock& clock,
                                              GrabStreamHandlers handlers) {
  std::unique_ptr<GrabStream> stream(new GrabStream());
  stream->refreshes_ = grabber && grabber->refreshes();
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

bool GrabStream::refresh() {
  if (!refreshes_) return false;
  refreshWanted_ = true;
  return true;
}

void GrabStream::run(std::stop_token stop, std::unique_ptr<FrameGrabber> grabber,
                     std::chrono::nanoseconds interval, const Clock& clock, GrabStreamHandlers handlers) {
  auto due = clock.now();
  // Slots not grabbed since the last frame handed on; the next frame carries their count.
  std::int64_t missed = 0;
  // Of those, the slots the consumer declined.
  std::int64_t declined = 0;
  while (!stop.stop_requested()) {
    if (!clock.sleepUntil(due, stop)) return;
    // The slots that fell due while the last grab or its handler ran, or while this thread waited
    // for the processor, are skipped rather than caught up in a burst: this grab stands for the
    // slot nearest to now. A grab more than half an interval late shows in the movie nearer to the
    // next slot than to its own, which then has no frame of its own.
    const std::int64_t late = (clock.now() - due + interval / 2) / interval;
    missed += late;
    due += late * interval;
    if (!handlers.wantsFrame || handlers.wantsFrame()) {
      if (refreshWanted_.exchange(false)) grabber->refresh();
      auto frame = grabber->grab();
      if (!frame) {
        failed_ = true;
        if (handlers.onStop) handlers.onStop(frame.error());
        return;
      }
      if (stop.stop_requested()) return;
      frame->missedSlots = std::exchange(missed, 0);
      frame->declinedSlots = std::exchange(declined, 0);
      if (handlers.onFrame) handlers.onFrame(std::move(*frame));
    } else {
      ++missed;
      ++declined;
    }
    due += interval;
  }
}

}  // namespace vx
