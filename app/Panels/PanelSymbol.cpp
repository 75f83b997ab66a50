#include "app/Panels/PanelSymbol.h"

#include <QPainter>
#include <cmath>

#include "app/DesignSystem/Symbols.h"

namespace vx {

PanelSymbol::PanelSymbol(const QString& name, double points, const QColor& colour, QWidget* parent)
    : QWidget(parent), name_(name), points_(points), colour_(colour) {
  const int side = static_cast<int>(std::ceil(Symbols::boxFor(points_)));
  setFixedSize(side, side);
}

void PanelSymbol::setSymbol(const QString& name, const QColor& colour) {
  name_ = name;
  colour_ = colour;
  update();
}

QSize PanelSymbol::sizeHint() const {
  const int side = static_cast<int>(std::ceil(Symbols::boxFor(points_)));
  return {side, side};
}

void PanelSymbol::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Symbols::paint(p, QRectF(rect()), name_, colour_);
}

}  // namespace vx
