#pragma once
// The templated zoom edits, kept out of the declarations' way.

#include "app/Model/FiniteValue.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/ItemEdits.h"

namespace vx::ZoomEdits {

namespace zoom_edits_detail {
inline const ZoomEvent* live(const OpenDocument& document, const UUID& id) {
  const auto& project = document.project.get();
  if (!project) return nullptr;
  for (const ZoomEvent& z : project->zoomEvents)
    if (z.id == id) return &z;
  return nullptr;
}
}  // namespace zoom_edits_detail

template <class T>
void setField(OpenDocument& document, const UUID& id, T ZoomEvent::*field, const T& value) {
  if (!FiniteValue::holds(value)) return;
  const ZoomEvent* zoom = zoom_edits_detail::live(document, id);
  if (!zoom || (*zoom).*field == value) return;
  document.edit("Change Zoom",
                [&](DemoProject& p) { ItemEdits::editZoom(p, id, [&](ZoomEvent& z) { z.*field = value; }); });
}

template <class T>
T read(const OpenDocument& document, const UUID& id, T ZoomEvent::*field, const T& fallback) {
  const ZoomEvent* zoom = zoom_edits_detail::live(document, id);
  return zoom ? (*zoom).*field : fallback;
}

}  // namespace vx::ZoomEdits
