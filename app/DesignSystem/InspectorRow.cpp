#include "app/DesignSystem/InspectorRow.h"

#include <QHBoxLayout>

#include "app/DesignSystem/ElidedLabel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

InspectorRow::InspectorRow(const QString& label, QWidget* control, std::optional<QString> help,
                           QWidget* parent)
    : QWidget(parent), control_(control) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  label_ = new ElidedLabel(label, Theme::Typography::caption(), Theme::textSecondary);
  // The label gives up width before the control does, down to its minimum.
  label_->setMinimumWidth(kMinimumLabelWidth);
  label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  row->addWidget(label_, 0, Qt::AlignVCenter);
  if (control_) {
    control_->setSizePolicy(QSizePolicy::Expanding, control_->sizePolicy().verticalPolicy());
    row->addWidget(control_, 1, Qt::AlignVCenter | Qt::AlignRight);
  }
  setMinimumHeight(kMinimumHeight);
  setToolTip(plainToolTip(help.value_or(QString())));
}

}  // namespace vx
