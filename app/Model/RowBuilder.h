#pragma once
// The one place inspector rows (InspectorRows) become controls: a LabeledSlider, a Toggle2, a
// FieldMenu in a labelled InspectorRow, or a SegmentedChoice (labelled when its row has a label).
// The builder keeps what it made, so that an inspector shows the project as it is now with one
// sync().

#include <QWidget>
#include <string_view>
#include <vector>

#include "app/DesignSystem/GestureSlider.h"
#include "app/Model/InspectorRows.h"

namespace vx {

class FieldMenu;
class LabeledSlider;
class SegmentedChoice;
class Toggle2;

class RowBuilder {
 public:
  // Sliders bracket their drags with `editing`; menus are `menuWidth` points wide.
  RowBuilder(ContinuousEditing editing, int menuWidth);

  QWidget* make(const InspectorRows::Row& row);
  // A menu row of its own width.
  QWidget* make(const InspectorRows::Row& row, int menuWidth);
  // Each of `rows` made, in order.
  std::vector<QWidget*> make(const std::vector<InspectorRows::Row>& rows);

  // The control made for the row labelled `label`, when there is one of that kind.
  LabeledSlider* slider(std::string_view label) const;
  Toggle2* toggle(std::string_view label) const;

  // Every slider made, in order.
  std::vector<LabeledSlider*> sliders() const;

  void sync();

 private:
  ContinuousEditing editing_;
  int menuWidth_;
  std::vector<std::pair<std::string, LabeledSlider*>> sliders_;
  std::vector<std::pair<std::string, Toggle2*>> toggles_;
  std::vector<FieldMenu*> menus_;
  std::vector<SegmentedChoice*> segments_;
};

}  // namespace vx
