#pragma once
// The floating column of quick actions beside the canvas while playback is stopped: add a zoom or
// a loupe, change the camera layout from here on, add a blur mask, crop the recording. Each action
// first makes its tool current, then acts at the playhead.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/Model/EditorTool.h"
#include "app/Preview/PreviewToolbarState.h"
#include "appmodel/Observable.h"

class QToolButton;
class QVBoxLayout;

namespace vx {

class AppModel;
class PreviewController;

class PreviewToolbar final : public QWidget {
  Q_OBJECT

 public:
  PreviewToolbar(AppModel& model, PreviewController& controller, std::function<void(EditorTool)> selectTool,
                 QWidget* parent = nullptr);

  // The button of an item; null when it is not shown.
  QToolButton* button(PreviewToolbarItem::Kind kind) const;
  const std::vector<PreviewToolbarItem>& items() const { return items_; }
  // Runs a menu entry's choice as the menu would.
  void choose(const PreviewToolbarEntry& entry);
  void addBlurMask();
  void toggleCrop();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  AppModel& model_;
  PreviewController& controller_;
  std::function<void(EditorTool)> selectTool_;
  QVBoxLayout* column_;
  std::vector<PreviewToolbarItem> items_;
  std::vector<QToolButton*> buttons_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
