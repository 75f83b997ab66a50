#pragma once
// The countdown's panel: laid over one whole screen, letting every click through. The recorder
// controller calls show(screen) when a recording with a countdown starts and hide() when the
// capture state becomes recording, paused or idle. Made once, then only hidden.

#include <memory>

#include "app/Recorder/ScreenInfo.h"
#include "appmodel/Observable.h"
#include "capture/CaptureState.h"

namespace vx {

class CountdownView;
class FloatingPanel;

class CountdownPanel {
 public:
  explicit CountdownPanel(Observable<CaptureState>& captureState);
  ~CountdownPanel();

  void show(const ScreenInfo& screen);
  void hide();
  bool isShown() const;
  FloatingPanel& panel() const { return *panel_; }
  CountdownView& view() const { return *view_; }

 private:
  std::unique_ptr<FloatingPanel> panel_;
  CountdownView* view_;
};

// The outline's panel: the recorded rectangle grown by 4 points on each side. The controller
// calls show(rect, screen) with the rectangle in the screen's local points when an area recording
// starts, and hide() at finishing or idle. Every showing gets a new outline view.
class OutlinePanel {
 public:
  // `placesItself`: where the compositor would place the panel by its own rule (sway centres a
  // floating window), it takes its place past the window manager, or its line would stand in the
  // recorded area.
  explicit OutlinePanel(bool placesItself = false);
  ~OutlinePanel();

  void show(const RectF& rect, const ScreenInfo& screen);
  void hide();
  bool isShown() const;
  FloatingPanel& panel() const { return *panel_; }

 private:
  std::unique_ptr<FloatingPanel> panel_;
};

}  // namespace vx
