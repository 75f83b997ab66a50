#include "app/Editor/SaveIndicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"
#include "app/Editor/EditorChromeState.h"

namespace vx {

SaveIndicator::SaveIndicator(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("saveIndicator"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kDot + kSpacing, 0, 0, 0);
  label_ = plainLabel(QString(), Theme::Typography::micro(), Theme::textTertiary, this);
  layout->addWidget(label_);
  show(false, false);
}

void SaveIndicator::show(bool isDirty, bool isUnsaved) {
  const EditorChrome::SaveBadge badge = EditorChrome::saveBadge(isDirty, isUnsaved);
  label_->setText(QString::fromStdString(badge.text));
  const QColor dot = badge.dot == EditorChrome::SaveBadge::Dot::warning ? Theme::warning : Theme::success;
  if (dot == dot_) return;
  dot_ = dot;
  update();
}

QString SaveIndicator::text() const { return label_->text(); }

void SaveIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dot_);
  painter.drawEllipse(QRectF(0, (height() - kDot) / 2.0, kDot, kDot));
}

}  // namespace vx
