#pragma once
// Preview timers on a clock the caller moves (ManualClock in tests): nothing fires until
// fireDue() is called, and then every timer whose time has come fires once, in deadline order.
// A repeating timer that fell behind skips the firings it missed, as a display clock does.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/Preview/PreviewTimers.h"

namespace vx {

class Clock;

class ManualPreviewTimers final : public PreviewTimers {
 public:
  explicit ManualPreviewTimers(const Clock& clock);
  ~ManualPreviewTimers() override;

  std::unique_ptr<PreviewTimer> repeating(double intervalSeconds, std::function<void()> handler) override;
  std::unique_ptr<PreviewTimer> once(double delaySeconds, std::function<void()> handler) override;

  // Fires what is due on the clock now; returns how many handlers ran.
  int fireDue();
  // Timers neither invalidated nor (for one-shot timers) fired.
  std::size_t activeCount() const;
  // The earliest deadline of an active timer, in clock seconds; none without one.
  std::optional<double> nextDeadline() const;

  struct Entry {
    double deadline = 0;
    double interval = 0;  // 0: one-shot
    std::function<void()> handler;
  };
  struct Table;

 private:
  const Clock& clock_;
  std::shared_ptr<Table> table_;
};

}  // namespace vx
