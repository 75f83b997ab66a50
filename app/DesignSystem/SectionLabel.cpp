#include "app/DesignSystem/SectionLabel.h"

#include <QHBoxLayout>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

SectionLabel::SectionLabel(const QString& text, QWidget* accessory, QWidget* parent)
    : QWidget(parent), accessory_(accessory) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  label_ = plainLabel(text, Theme::Typography::headline(), Theme::textSecondary);
  // Always the whole text on one line, ahead of the spacer and the accessory.
  label_->setWordWrap(false);
  label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(label_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  if (accessory_) row->addWidget(accessory_, 0, Qt::AlignVCenter);
}

}  // namespace vx
