#include "capture/FocusSpans.h"

#include <algorithm>

namespace vx {

void FocusSpans::note(const std::string& bundleID, const std::string& name, double t) {
  if (current_ && current_->bundleID == bundleID) return;
  if (current_) closed_.push_back({current_->start, t - current_->start, current_->bundleID, current_->name});
  current_ = Open{bundleID, name, t};
}

void FocusSpans::close(double t) {
  if (!current_) return;
  closed_.push_back(
      {current_->start, std::max(t - current_->start, 0.0), current_->bundleID, current_->name});
  current_.reset();
}

std::vector<AppFocusSpan> FocusSpans::closedAt(double end) const {
  FocusSpans copy = *this;
  copy.close(end);
  return std::move(copy.closed_);
}

}  // namespace vx
