#include "render/Source/KeyframeScrubber.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace vx {

// Shared by the scrubber and its thread, which may outlive the scrubber while a decode runs.
struct KeyframeScrubber::Worker {
  std::mutex mutex;
  std::condition_variable changed;
  std::shared_ptr<FrameSource> source;
  double seconds = 0;
  bool hasJob = false;
  // A job is queued or decoding.
  bool busy = false;
  bool stopping = false;
  TimedPicture result;
  std::thread thread;

  static void run(const std::shared_ptr<Worker>& self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      self->changed.wait(lock, [&] { return self->hasJob || self->stopping; });
      if (!self->hasJob) return;
      self->hasJob = false;
      auto source = std::move(self->source);
      const double seconds = self->seconds;
      lock.unlock();
      TimedPicture picture = source->keyFramePicture(seconds);
      source.reset();
      lock.lock();
      self->result = std::move(picture);
      self->busy = false;
      self->changed.notify_all();
    }
  }
};

KeyframeScrubber::KeyframeScrubber(std::chrono::milliseconds wait) : wait_(wait) {}

KeyframeScrubber::~KeyframeScrubber() {
  if (!worker_) return;
  bool stuck = false;
  {
    std::lock_guard lock(worker_->mutex);
    worker_->stopping = true;
    stuck = worker_->busy;
    worker_->changed.notify_all();
  }
  // A decode still running ends on its own and then the thread does; nothing waits for it.
  if (stuck) {
    worker_->thread.detach();
  } else {
    worker_->thread.join();
  }
}

TimedPicture KeyframeScrubber::frame(double seconds, const std::shared_ptr<FrameSource>& source) {
  return ask(seconds, source) ? answer() : TimedPicture{};
}

bool KeyframeScrubber::ask(double seconds, const std::shared_ptr<FrameSource>& source) {
  if (!source) return false;
  if (!worker_) {
    worker_ = std::make_shared<Worker>();
    worker_->thread = std::thread([worker = worker_] { Worker::run(worker); });
  }
  std::lock_guard lock(worker_->mutex);
  if (worker_->busy) return false;
  worker_->source = source;
  worker_->seconds = seconds;
  worker_->result = {};
  worker_->hasJob = true;
  worker_->busy = true;
  worker_->changed.notify_all();
  return true;
}

TimedPicture KeyframeScrubber::answer() {
  if (!worker_) return {};
  std::unique_lock lock(worker_->mutex);
  if (!worker_->changed.wait_for(lock, wait_, [&] { return !worker_->busy; })) return {};
  return std::exchange(worker_->result, {});
}

}  // namespace vx
