#include "app/DesignSystem/LabeledSlider.h"

#include <algorithm>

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
  const QString text = format_ ? format_(v) : QString();
  // Figures keep the monospaced digits, so a value does not jitter as it changes; a word ("Off")
  // takes the interface's own face, where a monospaced O reads as a zero.
  const bool figures = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
  const QFont& face = figures || text.isEmpty() ? Theme::Typography::mono() : Theme::Typography::caption();
  if (readout_->font() != face) readout_->setFont(face);
  readout_->setText(text);
}

}  // namespace vx
