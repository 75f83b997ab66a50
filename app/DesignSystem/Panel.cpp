#include "app/DesignSystem/Panel.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/DesignSystem/SectionLabel.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

Panel::Panel(QWidget* content, std::optional<QString> title, QWidget* accessory, QWidget* parent)
    : QWidget(parent), content_(content) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(kSpacing);
  if (title) {
    heading_ = new SectionLabel(*title, accessory);
    column->addWidget(heading_);
  } else {
    delete accessory;
  }
  if (content_) column->addWidget(content_);
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPanelSurface(painter, QRectF(rect()), kRadius, Theme::surface);
}

}  // namespace vx
