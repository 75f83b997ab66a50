#include "core/Director/SmartDirector.h"

namespace vx {

SmartDirector::Tuning SmartDirector::tuning(DemoMode mode) {
  switch (mode) {
    case DemoMode::website:
      return {1.75, 1.25, 1.5, 2.0, 0.28, 0.35, 1.0};
    case DemoMode::desktopApp:
      return {1.9, 1.3, 1.4, 1.8, 0.26, 0.33, 0.9};
    case DemoMode::mobileApp:
      return {2.2, 1.4, 1.4, 1.6, 0.22, 0.3, 0.8};
    case DemoMode::dashboard:
      return {1.45, 1.15, 1.5, 2.4, 0.34, 0.42, 1.2};
    case DemoMode::terminal:
      return {2.4, 1.5, 1.6, 2.0, 0.3, 0.25, 0.7};
    case DemoMode::plain:
      break;
  }
  // Scores never exceed 1, so this never yields a zoom.
  return {1.0, 1.0, 0, 0, 0, 2.0, 99};
}

}  // namespace vx
