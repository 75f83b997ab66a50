#pragma once
// What inspectors and feature panels use of the editor's preview: the playhead, seeking and crop
// editing (the preview rebuilds its sound itself when an edit changes it). The preview controller implements it; tests give
// a small fake, so inspectors run without the render thread.

#include <functional>

#include "appmodel/Observable.h"

namespace vx {

class InspectorPreview {
 public:
  virtual ~InspectorPreview() = default;

  // The playhead, in presentation seconds (convert through PlayheadTime before acting on lanes).
  virtual double time() const = 0;
  virtual void seek(double presentationTime) = 0;

  virtual bool editingCrop() const = 0;
  virtual void setEditingCrop(bool editing) = 0;

  // Observers told when the playhead moves or crop editing turns on or off.
  virtual Subscription observeTime(std::function<void(double)> observer) = 0;
  virtual Subscription observeEditingCrop(std::function<void(bool)> observer) = 0;
};

}  // namespace vx
