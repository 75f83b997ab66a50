#pragma once
// An inspector row whose control is a slider with a formatted readout of its value. The whole
// drag of the slider is one gesture of the application model, hence one undo step.

#include <QWidget>
#include <functional>

#include "app/DesignSystem/Choice.h"
#include "app/DesignSystem/GestureSlider.h"

class QLabel;

namespace vx {

class InspectorRow;

class LabeledSlider : public QWidget {
 public:
  LabeledSlider(const QString& label, Binding<double> value, double minimum, double maximum,
                std::function<QString(double)> format, ContinuousEditing editing, QWidget* parent = nullptr);

  static constexpr int kReadoutWidth = 42;
  static constexpr int kSpacing = 8;

  GestureSlider* slider() const { return slider_; }
  QLabel* readout() const { return readout_; }
  InspectorRow* row() const { return row_; }
  // Shows a value changed elsewhere.
  void sync();

 private:
  Binding<double> value_;
  std::function<QString(double)> format_;
  InspectorRow* row_;
  GestureSlider* slider_;
  QLabel* readout_;
};

}  // namespace vx
