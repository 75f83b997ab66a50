#pragma once
// The preview's timers on Qt's event loop: precise timers, so that the 1/60 s clock keeps its
// interval, firing on the main thread (also while a menu is open or a control tracks the mouse).

#include "app/Preview/PreviewTimers.h"

namespace vx {

class QtPreviewTimers final : public PreviewTimers {
 public:
  std::unique_ptr<PreviewTimer> repeating(double intervalSeconds, std::function<void()> handler) override;
  std::unique_ptr<PreviewTimer> once(double delaySeconds, std::function<void()> handler) override;
};

}  // namespace vx
