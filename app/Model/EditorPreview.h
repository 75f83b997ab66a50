#pragma once
// What the timeline, the inspectors and the feature panels use of the editor's preview: the
// playhead, seeking and scrubbing, and crop editing (the preview rebuilds its sound itself when an
// edit changes what it mixes). The preview controller implements it; tests give a small fake, so
// panels run without the render thread.

#include <functional>

#include "appmodel/Observable.h"

namespace vx {

class EditorPreview {
 public:
  virtual ~EditorPreview() = default;

  // The playhead, in presentation seconds (convert through PlayheadTime before acting on lanes).
  virtual double time() const = 0;
  virtual void seek(double presentationTime) = 0;
  virtual bool isPlaying() const = 0;
  // A scrub under way: the preview takes quick frames rather than exact ones until it settles.
  virtual void setScrubbing(bool scrubbing) = 0;

  virtual bool editingCrop() const = 0;
  virtual void setEditingCrop(bool editing) = 0;

  // Observers told when the playhead moves, playback starts or stops, or crop editing turns on or off.
  virtual Subscription observeTime(std::function<void(double)> observer) = 0;
  virtual Subscription observeIsPlaying(std::function<void(bool)> observer) = 0;
  virtual Subscription observeEditingCrop(std::function<void(bool)> observer) = 0;
};

}  // namespace vx
