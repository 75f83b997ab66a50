#pragma once
// The recorder settings popover of the idle bar's "Settings" item: the next recording's demo type,
// frame rate, quality and countdown, the camera bubble's layout, size and shape, the clean-voice
// switch and the sound settings, the capture permissions, and the way to the projects and out of
// the application. Every control reads its value live and writes a change back at once; closing
// it does nothing further.

#include <QWidget>
#include <vector>

#include "appmodel/Observable.h"

class QLabel;
class QScrollArea;

namespace vx {

class AppModel;
class FieldMenu;
class PermissionToggleList;
class RecorderController;
class SegmentedChoice;
class StyledButton;
class Toggle2;

class RecorderSettingsPopover final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 340;
  static constexpr int kPadding = 16;
  static constexpr int kSpacing = 14;
  static constexpr int kSectionSpacing = 10;
  // Wide enough for the four Quality segments' labels with room around each.
  static constexpr int kControlWidth = 190;
  static constexpr int kAnchorGap = 6;

  RecorderSettingsPopover(AppModel& model, RecorderController& controller, QWidget* parent = nullptr);
  ~RecorderSettingsPopover() override;

  // Shows the popover above `anchor`, centred on it and kept on its screen; on a screen too low
  // for all of it, as high as the screen, its rows scrolling.
  void showAbove(QWidget* anchor);
  // The height its rows need at the popover's width, captions wrapped.
  int contentHeight() const;
  QScrollArea* scrollArea() const { return scroll_; }

  FieldMenu* demoType() const { return demoType_; }
  SegmentedChoice* frameRate() const { return frameRate_; }
  SegmentedChoice* quality() const { return quality_; }
  SegmentedChoice* countdown() const { return countdown_; }
  FieldMenu* sceneLayout() const { return layout_; }
  SegmentedChoice* sizeChoice() const { return size_; }
  FieldMenu* shape() const { return shape_; }
  Toggle2* cleanVoice() const { return cleanVoice_; }
  StyledButton* micMode() const { return micMode_; }
  PermissionToggleList* permissions() const { return permissions_; }
  StyledButton* openProjects() const { return openProjects_; }
  StyledButton* quit() const { return quit_; }

  // Shows values changed elsewhere (a bubble resized by dragging, a device toggled on the bar).
  void sync();

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  AppModel& model_;
  RecorderController& controller_;
  std::vector<Subscription> subscriptions_;
  QScrollArea* scroll_;
  QWidget* content_;
  FieldMenu* demoType_;
  SegmentedChoice* frameRate_;
  SegmentedChoice* quality_;
  SegmentedChoice* countdown_;
  FieldMenu* layout_;
  SegmentedChoice* size_;
  FieldMenu* shape_;
  Toggle2* cleanVoice_;
  StyledButton* micMode_;
  PermissionToggleList* permissions_;
  StyledButton* openProjects_;
  StyledButton* quit_;
  bool toldClosed_ = false;
};

}  // namespace vx
