#include "app/DesignSystem/SectionHeader.h"

#include <QVBoxLayout>

#include "app/DesignSystem/ElidedLabel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

SectionHeader::SectionHeader(const QString& title, std::optional<QString> hint, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kLineSpacing);
  title_ = plainLabel(title, Theme::Typography::headline(), Theme::text);
  column->addWidget(title_, 0, Qt::AlignLeft);
  if (hint) {
    hint_ = new ElidedLabel(*hint, Theme::Typography::micro(), Theme::textTertiary);
    column->addWidget(hint_);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace vx
