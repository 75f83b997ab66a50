#pragma once
// Puts the preview controller's pictures on screen: a widget ticked at 60 Hz that asks the
// controller to draw only as its coordinator's redraw rule says, and paints the newest finished
// picture scaled to its size with linear filtering over the clear colour. No GL context is shared
// with Qt: the controller renders on its own thread and hands over finished pictures.

#include <QTimer>
#include <QWidget>
#include <vector>

#include "app/Preview/GLPreviewViewCoordinator.h"
#include "appmodel/Observable.h"

namespace vx {

class PreviewController;

class GLPreviewView final : public QWidget {
  Q_OBJECT

 public:
  using Coordinator = GLPreviewViewCoordinator;

  explicit GLPreviewView(PreviewController& controller, QWidget* parent = nullptr);

  static constexpr int kFramesPerSecond = 60;

  const Coordinator& coordinator() const { return coordinator_; }
  // One display refresh: draws when the rule says so (the 60 Hz timer calls it).
  void refresh();
  // How many refreshes asked the controller to draw.
  int drawCount() const { return draws_; }
  // The picture is clipped to a rounded rectangle of this radius (points); 0: square.
  void setCornerRadius(double radius);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  PreviewController& controller_;
  Coordinator coordinator_;
  QTimer display_;
  int draws_ = 0;
  // The controller's count of changed pictures when this view last asked to paint.
  std::uint64_t paintedChanges_ = 0;
  double cornerRadius_ = 0;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
