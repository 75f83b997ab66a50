#include "app/DesignSystem/LabeledSlider.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

LabeledSlider::LabeledSlider(const QString& label, Binding<double> value, double minimum, double maximum,
                             std::function<QString(double)> format, ContinuousEditing editing,
                             QWidget* parent)
    : QWidget(parent), value_(std::move(value)), format_(std::move(format)) {
  auto* control = new QWidget;
  auto* line = new QHBoxLayout(control);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(kSpacing);
  slider_ = new GestureSlider(minimum, maximum, std::move(editing));
  line->addWidget(slider_, 1, Qt::AlignVCenter);
  readout_ = plainLabel(QString(), Theme::Typography::mono(), Theme::textSecondary);
  readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A fixed width, so a readout that changes length never moves the slider.
  readout_->setFixedWidth(kReadoutWidth);
  line->addWidget(readout_, 0, Qt::AlignVCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  row_ = new InspectorRow(label, control);
  layout->addWidget(row_);

  slider_->onValueChanged([this](double v) {
    if (value_.set) value_.set(v);
    sync();
  });
  sync();
}

void LabeledSlider::sync() {
  const double v = value_.get ? value_.get() : slider_->minimum();
  slider_->setValue(v);
  readout_->setText(format_ ? format_(v) : QString());
}

}  // namespace vx
