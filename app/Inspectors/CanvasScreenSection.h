#pragma once
// The content of the canvas inspector's "Screen" panel: margin, corners, shadow, the frame, and the
// rows of the chosen frame (inset and its colour, or a device's finish and colour well).

#include <QWidget>
#include <optional>
#include <vector>

#include "app/Model/RowBuilder.h"

namespace vx {

class OpenDocument;
class ColorPicker;
class ColorWell;
class FieldMenu;
class InspectorRow;
class LabeledSlider;

class CanvasScreenSection : public QWidget {
 public:
  CanvasScreenSection(OpenDocument& document, ColorPicker& colours, QWidget* parent = nullptr);

  void sync();

  std::vector<LabeledSlider*> sliders() const { return rows_->sliders(); }
  LabeledSlider* insetSlider() const { return inset_; }
  InspectorRow* insetColourRow() const { return insetColourRow_; }
  InspectorRow* finishRow() const { return finishRow_; }
  FieldMenu* finishMenu() const { return finish_; }
  ColorWell* tintWell() const { return tint_; }

 private:
  OpenDocument& document_;
  std::optional<RowBuilder> rows_;
  LabeledSlider* inset_ = nullptr;
  InspectorRow* insetColourRow_ = nullptr;
  ColorWell* insetColour_ = nullptr;
  InspectorRow* finishRow_ = nullptr;
  FieldMenu* finish_ = nullptr;
  ColorWell* tint_ = nullptr;
};

}  // namespace vx
