#pragma once
// The transparent layer over the preview picture on which the crop, regions, redactions, the
// camera bubble, the loupe and text positions are edited at the playhead. What it shows comes
// from CanvasOverlayRules; its pieces are kept by key and updated in place, so a drag survives
// the edits it makes; every drag is one bracketed gesture of the model. It lets the pointer
// through to the preview unless there is something to edit.

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Model/EditorTool.h"
#include "app/Preview/CanvasOverlayState.h"
#include "appmodel/Observable.h"

namespace vx {

class AppModel;
class CanvasPiece;
class PreviewController;

class CanvasOverlay final : public QWidget {
  Q_OBJECT

 public:
  CanvasOverlay(AppModel& model, PreviewController& controller, EditorTool tool, QWidget* parent = nullptr);
  ~CanvasOverlay() override;

  void setTool(EditorTool tool);
  const CanvasOverlayLayout& currentLayout() const { return layout_; }
  // The piece shown under `key`; null when there is none.
  CanvasPiece* piece(const std::string& key) const;
  const OverlayPiece* pieceValue(const std::string& key) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Entry {
    OverlayPiece value;
    std::unique_ptr<CanvasPiece> piece;
  };

  void rebuild();
  void installHandlers(const std::string& key, CanvasPiece& piece, const OverlayPiece& value);
  std::string keyAt(PointF at) const;
  void paintPiece(class QPainter& painter, const OverlayPiece& value, const CanvasPiece& piece) const;

  AppModel& model_;
  PreviewController& controller_;
  EditorTool tool_;
  CanvasOverlayLayout layout_;
  std::vector<std::string> order_;
  std::map<std::string, Entry> entries_;
  // Pieces replaced while one of their own calls may still run; dropped at the next event.
  std::vector<std::unique_ptr<CanvasPiece>> retired_;
  std::string active_;
  bool rebuilding_ = false;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
