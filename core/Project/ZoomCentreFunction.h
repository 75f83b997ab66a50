#pragma once
// The caller's say in where a zoom points: given the event being resolved and the time, it returns
// the centre to use, so that following zooms can track the pointer.
//
// It refers to the caller's callable without copying or owning it, so resolving a frame allocates
// nothing. Pass it straight into a call (`resolve(events, t, [&](const ZoomEvent& e, double t) {…})`);
// one kept in a variable would outlive a temporary callable.

#include <concepts>
#include <type_traits>

#include "core/Project/ZoomEvent.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

class ZoomCentreFunction {
 public:
  // None: every event keeps its `center`.
  ZoomCentreFunction() = default;

  template <class F>
  requires(std::is_object_v<F> && !std::same_as<std::remove_cv_t<F>, ZoomCentreFunction> &&
           std::is_invocable_r_v<UnitPoint2, const F&, const ZoomEvent&, double>)
      ZoomCentreFunction(const F& callable)  // NOLINT(google-explicit-constructor): passed as a lambda
      : callable_(&callable), call_([](const void* c, const ZoomEvent& e, double t) -> UnitPoint2 {
          return (*static_cast<const F*>(c))(e, t);
        }) {}

  explicit operator bool() const { return call_ != nullptr; }

  // The function's answer for `event` at `t`, or the event's own centre when there is no function.
  UnitPoint2 centre(const ZoomEvent& event, double t) const {
    return call_ != nullptr ? call_(callable_, event, t) : event.center;
  }

 private:
  const void* callable_ = nullptr;
  UnitPoint2 (*call_)(const void*, const ZoomEvent&, double) = nullptr;
};

}  // namespace vx
