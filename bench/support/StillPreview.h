#pragma once
// An editor preview whose playhead stays at the start and that does nothing: panels measured over
// it pay for no render thread.

#include <functional>

#include "app/Model/EditorPreview.h"

namespace vx::bench {

class StillPreview : public EditorPreview {
 public:
  double time() const override { return 0; }
  void seek(double) override {}
  bool isPlaying() const override { return false; }
  void setScrubbing(bool) override {}
  bool editingCrop() const override { return false; }
  void setEditingCrop(bool) override {}
  Subscription observeTime(std::function<void(double)>) override { return {}; }
  Subscription observeIsPlaying(std::function<void(bool)>) override { return {}; }
  Subscription observeEditingCrop(std::function<void(bool)>) override { return {}; }
};

}  // namespace vx::bench
