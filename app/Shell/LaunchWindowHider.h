#pragma once
// Whether a launch shows its first main window: only for "--open" (the launch shows the project)
// or with onboarding due (the window holds its sheet). Otherwise the window is made but never
// mapped, so nothing flashes on screen and the recorder bar is what the user sees.

namespace vx::LaunchWindowHider {

constexpr bool keepsFirstWindow(bool opensProject, bool showsOnboarding) {
  return opensProject || showsOnboarding;
}

}  // namespace vx::LaunchWindowHider
