#pragma once
// A control whose change does more than store one field (re-smooth the cursor path, call a document
// operation): its shown value comes from the draw snapshot; a set runs an optional test, then one
// edit of the open project, then the side effects, in that order. A value that is not finite stops
// before the edit.

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "app/Model/FiniteValue.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"

namespace vx {

template <class T>
struct CustomBinding {
  OpenDocument* document = nullptr;
  std::string label;
  std::function<T()> get;
  // True when the new value needs no edit (equal to the snapshot, or within a tolerance of it);
  // empty: every value is edited.
  std::function<bool(const T&)> unchanged;
  std::function<void(DemoProject&, const T&)> mutation;
  // Runs after the edit (also when the edit found nothing to change).
  std::function<void(const T&)> after;

  void set(const T& value) const {
    if (!FiniteValue::holds(value)) return;
    if (unchanged && unchanged(value)) return;
    if (mutation) document->edit(label, [&](DemoProject& p) { mutation(p, value); });
    if (after) after(value);
  }
};

namespace CustomTests {

// Unchanged when the new value differs from `current()` by `tolerance` or less.
inline std::function<bool(const double&)> within(double tolerance, std::function<double()> current) {
  return [tolerance, current = std::move(current)](const double& v) {
    return std::abs(v - current()) <= tolerance;
  };
}

// Unchanged when the new value equals `current()`.
template <class T>
std::function<bool(const T&)> equalTo(std::function<T()> current) {
  return [current = std::move(current)](const T& v) { return v == current(); };
}

}  // namespace CustomTests

}  // namespace vx
