#pragma once
// The cursor tool's inspector: the "Cursor" and "Clicks" panels over the project's cursor settings.
// Built once per showing; every project change updates its controls in place.

#include <QWidget>
#include <optional>

#include "app/Model/RowBuilder.h"
#include "appmodel/Observable.h"

class QLabel;

namespace vx {

class AppModel;
class ColorPicker;
class ColorWell;
class LabeledSlider;
class Toggle2;

class CursorInspector : public QWidget {
 public:
  CursorInspector(AppModel& model, ColorPicker& colours, QWidget* parent = nullptr);

  // Shows the project as it is now.
  void sync();

  LabeledSlider* smoothingSlider() const { return smoothing_; }
  LabeledSlider* volumeSlider() const { return volume_; }
  Toggle2* clickSoundToggle() const { return clickSound_; }
  ColorWell* clickColourWell() const { return clickColour_; }
  QLabel* clicksLabel() const { return clicks_; }

 private:
  AppModel& model_;
  std::optional<RowBuilder> rows_;
  LabeledSlider* smoothing_ = nullptr;
  LabeledSlider* volume_ = nullptr;
  Toggle2* clickSound_ = nullptr;
  ColorWell* clickColour_ = nullptr;
  QLabel* clicks_ = nullptr;
  Subscription subscription_;
};

}  // namespace vx
