#include "app/Recorder/RegionOutline.h"

#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

RegionOutline::RegionOutline(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RegionOutline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(Theme::opacity(Theme::recording, 0.9), kLineWidth);
  // Dashes are in line widths: 8 on, 5 off.
  pen.setDashPattern({8 / kLineWidth, 5 / kLineWidth});
  pen.setDashOffset(0);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(ContinuousCorners::borderPath(QRectF(rect()), kRadius, kLineWidth));
}

}  // namespace vx
