#pragma once
// Which application was in front, and from when to when, during a recording: the closed spans and
// the one still open.

#include <optional>
#include <string>
#include <vector>

#include "core/Metadata/AppFocusSpan.h"

namespace vx {

class FocusSpans {
 public:
  struct Open {
    std::string bundleID;
    std::string name;
    double start = 0;
    bool operator==(const Open&) const = default;
  };

  // `bundleID` is in front at event time `t`: the same application keeps its span; another one
  // closes the open span at `t` and opens its own.
  void note(const std::string& bundleID, const std::string& name, double t);
  // Closes the open span at `t`, never with a negative duration.
  void close(double t);

  const std::vector<AppFocusSpan>& closed() const { return closed_; }
  const std::optional<Open>& current() const { return current_; }
  // The closed spans, followed by the open one as if it were closed at `end`.
  std::vector<AppFocusSpan> closedAt(double end) const;

 private:
  std::vector<AppFocusSpan> closed_;
  std::optional<Open> current_;
};

}  // namespace vx
