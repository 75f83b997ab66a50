#pragma once
// The movie outputs' way back to their recorder. Their writers may finish after the recorder has
// gone (a stop that timed out); the recorder cuts the link as it goes, and callbacks through a cut
// link do nothing.

#include <mutex>

#include "capture/MediaRecorder.h"

namespace vx {

struct MediaRecorderLink {
  std::mutex mutex;
  MediaRecorder* recorder = nullptr;

  template <class F>
  void with(F f) {
    std::lock_guard lock(mutex);
    if (recorder) f(*recorder);
  }
  void cut() {
    std::lock_guard lock(mutex);
    recorder = nullptr;
  }
};

}  // namespace vx
