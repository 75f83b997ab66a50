#pragma once
// Quick approximate pictures while the user scrubs: a key frame near the wanted time, decoded on a
// worker of its own so that the caller waits a bounded time. A decode that outlasts the wait is
// left to finish on its own; until it has, further asks give nothing at once, and the caller
// decodes exactly instead. So one stuck decode never holds up the caller's queue for long.

#include <chrono>
#include <memory>

#include "render/Source/FrameSource.h"

namespace vx {

class KeyframeScrubber {
 public:
  static constexpr std::chrono::milliseconds kDecodeWait{2000};

  explicit KeyframeScrubber(std::chrono::milliseconds wait = kDecodeWait);
  ~KeyframeScrubber();
  KeyframeScrubber(const KeyframeScrubber&) = delete;
  KeyframeScrubber& operator=(const KeyframeScrubber&) = delete;

  // A key-frame picture near `seconds` of `source`, with its time; no picture when there is none,
  // when the decode took longer than the wait, or while such a decode is still running.
  TimedPicture frame(double seconds, const std::shared_ptr<FrameSource>& source);
  // frame() in two steps, so that another decode runs meanwhile: ask() starts the decode and
  // returns at once (false while an earlier one still runs), answer() waits for it as frame() does.
  // An answer not taken is dropped by the next ask.
  bool ask(double seconds, const std::shared_ptr<FrameSource>& source);
  TimedPicture answer();

 private:
  struct Worker;
  std::chrono::milliseconds wait_;
  std::shared_ptr<Worker> worker_;
};

}  // namespace vx
