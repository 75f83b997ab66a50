#pragma once
// Which progress reports of one agent call go back to the bridge: a report whose message differs
// from the last one sent always goes; otherwise one goes when its whole percent has moved and a
// tenth of a second has passed since the last one sent. So an export that reports every frame
// sends about ten lines a second, and a slow bridge cannot slow the export down.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dispatch/Clock.h"

namespace vx {

class ProgressCoalescer {
 public:
  static constexpr std::chrono::milliseconds kInterval{100};

  // `clock` outlives the coalescer.
  explicit ProgressCoalescer(const Clock& clock) : clock_(clock) {}

  // Whether the report goes out now; a report that goes is remembered as the last one sent.
  bool admit(double fraction, std::string_view message);

 private:
  const Clock& clock_;
  std::optional<double> sentAt_;
  long sentPercent_ = -1;
  std::string sentMessage_;
};

}  // namespace vx
