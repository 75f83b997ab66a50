#pragma once
// The preview as the timeline, the inspectors and the panels see it, for tests without the render
// thread.

#include <functional>
#include <vector>

#include "app/Model/EditorPreview.h"

namespace vx::testing {

// The preview as the inspectors see it: a playhead the test sets and a crop-editing flag with its observers.
class FakeEditorPreview : public EditorPreview {
 public:
  double playhead = 0;
  std::vector<double> seeks;

  double time() const override { return playhead; }
  void seek(double t) override {
    seeks.push_back(t);
    playhead = t;
    time_.set(t);
  }
  bool isPlaying() const override { return playing_.get(); }
  void setScrubbing(bool) override {}
  bool editingCrop() const override { return cropping_.get(); }
  void setEditingCrop(bool editing) override { cropping_.set(editing); }
  Subscription observeTime(std::function<void(double)> observer) override {
    return time_.subscribe([observer](const double& t) { observer(t); });
  }
  Subscription observeIsPlaying(std::function<void(bool)> observer) override {
    return playing_.subscribe([observer](const bool& b) { observer(b); });
  }
  Subscription observeEditingCrop(std::function<void(bool)> observer) override {
    return cropping_.subscribe([observer](const bool& b) { observer(b); });
  }

 private:
  Observable<double> time_{0};
  Observable<bool> playing_{false};
  Observable<bool> cropping_{false};
};

}  // namespace vx::testing
