#pragma once
// How an inspector control reads and writes one field of an overlay, found again by its id at
// every read and inside the edit. The text inspector's form takes the item out of the automatic
// passes' hands (clears `isAutomatic`); the privacy inspector's form leaves the mark alone. When the
// overlay has gone, a get shows the value the control was built with and a set changes nothing.

#include <algorithm>
#include <string>
#include <utility>

#include "app/Model/FiniteValue.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ItemEdits.h"
#include "core/Project/Overlay.h"

namespace vx {

enum class ItemForm { text, privacy };

template <class T>
class ItemBinding {
 public:
  using Field = T Overlay::*;

  ItemBinding(OpenDocument& document, Overlay item, Field field, ItemForm form)
      : document_(&document), item_(std::move(item)), field_(field), form_(form) {}

  T get() const {
    if (const Overlay* current = find()) return current->*field_;
    return item_.*field_;
  }

  void set(const T& value) const {
    if (!FiniteValue::holds(value)) return;
    if (const Overlay* current = find(); current && current->*field_ == value) return;
    const UUID id = item_.id;
    const auto field = field_;
    const bool takesOver = form_ == ItemForm::text;
    document_->edit(takesOver ? "Edit Overlay" : "Edit Region", [&](DemoProject& p) {
      ItemEdits::editOverlay(
          p, id, [&](Overlay& o) { o.*field = value; },
          takesOver ? ItemEdits::Ownership::takeOver : ItemEdits::Ownership::keep);
    });
  }

  const Overlay& item() const { return item_; }

 private:
  const Overlay* find() const {
    const auto& project = document_->project.get();
    if (!project) return nullptr;
    const auto& overlays = project->overlays;
    const auto found =
        std::find_if(overlays.begin(), overlays.end(), [&](const Overlay& o) { return o.id == item_.id; });
    return found == overlays.end() ? nullptr : &*found;
  }

  OpenDocument* document_;
  Overlay item_;
  Field field_;
  ItemForm form_;
};

}  // namespace vx
