#pragma once
// What the passes of a movie export share: the first failure, which ends every pass, and the wait
// of a pass for the writer to take its input.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/media/MovieWriter.h"
#include "render/Export/ExportFailure.h"

namespace vx::MoviePass {

// How often a pass that waits for its input looks at the shared stop and cancel flags.
inline constexpr std::chrono::milliseconds kWaitSlice{50};

inline ExportError writerError(const MovieWriter& writer, std::string_view otherwise) {
  const auto error = writer.error();
  return ExportError::writerFailed(error ? error->message() : std::string(otherwise));
}

// What both passes share: the first failure, which ends the other pass too.
class PassControl {
 public:
  explicit PassControl(MovieWriter& writer) : writer_(writer) {}

  void fail(ExportFailure failure) {
    std::function<void()> onStop;
    {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::move(failure);
      onStop = onStop_;
    }
    stopped_.store(true);
    // Wakes the other pass if it waits for its input.
    writer_.cancelWriting();
    if (onStop) onStop();
  }
  // Also run by fail(), on the failing thread: wakes a pass that waits for something else.
  void setOnStop(std::function<void()> onStop) {
    std::lock_guard lock(mutex_);
    onStop_ = std::move(onStop);
  }
  bool stopped() const { return stopped_.load(); }
  std::optional<ExportFailure> failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
  }

 private:
  MovieWriter& writer_;
  mutable std::mutex mutex_;
  std::optional<ExportFailure> failure_;
  std::function<void()> onStop_;
  std::atomic<bool> stopped_{false};
};

enum class Wait { ready, stop };

// Waits until `ready` answers true; stops when the other pass failed, on cancel, or when the
// writer stopped writing (then that is the failure).
template <class WaitOnce>
Wait waitForInput(MovieWriter& writer, PassControl& control, const std::atomic<bool>& cancelled,
                  WaitOnce waitOnce) {
  for (;;) {
    if (control.stopped()) return Wait::stop;
    if (cancelled.load()) {
      control.fail(ExportError::cancelled());
      return Wait::stop;
    }
    if (waitOnce()) return Wait::ready;
    if (writer.status() != MovieWriter::Status::writing) {
      control.fail(writerError(writer, "append failed"));
      return Wait::stop;
    }
  }
}

}  // namespace vx::MoviePass
