#pragma once
// The editor window's central area: the project's canvas fitted on a dark stage with the live
// preview in it (rounded, with a shadow), the on-canvas editing layer over it, the quick-action
// toolbar beside it while stopped, an error message in its place when the recording cannot be
// played, and the transport bar along the bottom. It reports the fitted box to the controller.

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/Model/EditorTool.h"
#include "app/Preview/PreviewPaneLayout.h"
#include "appmodel/Observable.h"

class QPainter;

namespace vx {

class AppModel;
class CanvasOverlay;
class EmptyStateView;
class GLPreviewView;
class PreviewController;
class PreviewToolbar;
class TransportBar;

class PreviewPane final : public QWidget {
  Q_OBJECT

 public:
  PreviewPane(AppModel& model, PreviewController& controller, EditorTool tool,
              std::function<void(EditorTool)> selectTool, QWidget* parent = nullptr);

  void setTool(EditorTool tool);
  EditorTool tool() const { return tool_; }

  GLPreviewView* previewView() const { return view_; }
  // The error state, while the controller has a load error; null otherwise.
  EmptyStateView* errorView() const { return error_; }
  CanvasOverlay* overlay() const { return overlay_; }
  PreviewToolbar* toolbar() const { return toolbar_; }
  TransportBar* transportBar() const { return transport_; }
  // The stage (everything above the transport bar).
  QWidget* stage() const { return stage_; }
  // The fitted canvas box, in the stage's coordinates.
  QRectF canvasBox() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutStage();
  void showLoadError();
  void paintStage(QWidget* stage);
  void drawStage(QPainter& painter, const QRect& stage) const;

  AppModel& model_;
  PreviewController& controller_;
  EditorTool tool_;
  std::function<void(EditorTool)> selectTool_;
  QWidget* stage_;
  GLPreviewView* view_;
  EmptyStateView* error_ = nullptr;
  CanvasOverlay* overlay_;
  PreviewToolbar* toolbar_;
  TransportBar* transport_;
  PreviewPaneLayout::Box reportedBox_{-1, -1};
  // What the stage's own painting (the canvas colour and the shadow) was last asked for with: an
  // edit that changes none of it leaves the stage as it is.
  struct StageLook {
    QRectF box;
    bool showsCanvas = false;
    bool operator==(const StageLook&) const = default;
  };
  std::optional<StageLook> stageLook_;
  // The stage as last drawn, at its size and scale, for the look it was drawn with.
  QImage stagePicture_;
  std::optional<StageLook> stagePictureLook_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
