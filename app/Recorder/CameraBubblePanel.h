#pragma once
// The camera bubble's panel: level 5, taking the mouse, moved only through moveBy(). Made once,
// then ordered in and out. The recorder controller orders it front and out as the camera is used,
// stores the setup from setupOnScreen() when the bubble reports a commit (onCommit) and when a
// recording starts or stops, and resizes it from the settings popover with resizeTo().

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "core/Project/CameraSetup.h"
#include "core/Util/RectF.h"

namespace vx {

class CameraBubble;
class CameraBubbleModel;
class CameraPreview;
class FloatingPanel;

class CameraBubblePanel {
 public:
  // Starts 32 points in from the left and bottom of the main screen's usable area.
  CameraBubblePanel(CameraPreview& preview, CameraBubbleModel& bubble);
  ~CameraBubblePanel();

  // A gesture on the bubble has ended; the controller stores the setup.
  std::function<void()> onCommit;

  void orderFront();
  void orderOut();
  bool isShown() const;

  // Moves the panel by a delta in global points, keeping 40 points of it on its screen.
  void moveBy(SizeF delta);
  // Sets the side (held to 96…420) and the panel's frame at it, keeping the top-left corner.
  void resizeTo(double side);

  // Global points.
  RectF frame() const;
  // The frame of the panel's screen, else the main screen's; none without screens.
  std::optional<RectF> screenFrame() const;
  // The setup the bubble on its screen stands for; none without a screen.
  std::optional<CameraSetup> setupOnScreen() const;

  FloatingPanel& panel() const { return *panel_; }
  CameraBubble& view() const { return *view_; }

 private:
  CameraBubbleModel& bubble_;
  std::unique_ptr<FloatingPanel> panel_;
  CameraBubble* view_;
};

}  // namespace vx
