#pragma once
// The live camera bubble: the mirrored picture in the bubble's shape with a white rim, and, while
// the pointer is over it, the shape and layout controls and the resize handle. It moves and sizes
// nothing itself: it reports what the user did through its three callbacks.

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/Recorder/CameraPreviewLayer.h"
#include "core/Util/RectF.h"

class QTimer;

namespace vx {

class CameraBubbleModel;
class CameraPreview;

class CameraBubble final : public QWidget {
  Q_OBJECT

 public:
  // The pointer moved this much (global points, y upward) during a move drag.
  std::function<void(SizeF)> onMove;
  // The user asks for this side.
  std::function<void(double)> onResize;
  // A move, a resize, a shape, layout or size choice is finished.
  std::function<void()> onCommit;

  CameraBubble(CameraPreview& preview, CameraBubbleModel& bubble, QWidget* parent = nullptr);
  ~CameraBubble() override;

  bool hovering() const { return hovering_; }
  void setHovering(bool hovering);
  // Where the controls lie in the view, for clicks and tests.
  QRectF shapeButtonRect() const;
  QRectF layoutButtonRect() const;
  QRectF resizeHandleRect() const;

  // The shape button and the layout menu's choices, as a click on them does.
  void pressShapeButton();
  void chooseScene(int menuIndex);
  void chooseSize(double side);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The bubble looks for new camera pictures only while it is shown.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void openLayoutMenu();
  void takePicture();

  CameraPreviewLayer picture_;
  CameraBubbleModel& bubble_;
  bool hovering_ = false;
  // Where the pointer was at the previous step of a move drag.
  std::optional<PointF> dragStart_;
  struct ResizeStart {
    PointF mouse;
    double side;
  };
  std::optional<ResizeStart> resizeStart_;
  std::optional<PointF> pressAt_;
  bool moving_ = false;
  QVariantAnimation fade_;
  QTimer* frames_;
};

}  // namespace vx
