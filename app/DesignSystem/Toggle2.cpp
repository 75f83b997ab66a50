#include "app/DesignSystem/Toggle2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

MiniSwitch::MiniSwitch(bool isOn, QWidget* parent)
    : QAbstractButton(parent),
      on_(
          this, Theme::Motion::select(), [this] { update(); }, isOn) {
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  FocusRing::follow(this);
}

QColor MiniSwitch::track(bool isOn, bool enabled, const QColor& tint) {
  const QColor color = isOn ? tint : Theme::surfaceActive;
  return enabled ? color : Theme::opacity(color, 0.5);
}

void MiniSwitch::setOn(bool isOn, bool animated) {
  if (animated) {
    on_.set(isOn);
  } else {
    on_.setImmediately(isOn);
  }
}

void MiniSwitch::setTint(const QColor& tint) {
  tint_ = tint;
  update();
}

void MiniSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double t = on_.progress();
  const QRectF bounds(0, 0, kWidth, kHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::mix(track(false, isEnabled(), tint_), track(true, isEnabled(), tint_), t));
  painter.drawRoundedRect(bounds, kHeight / 2, kHeight / 2);
  const double knob = kHeight - 4;
  const double x = 2 + (kWidth - 4 - knob) * t;
  painter.setBrush(isEnabled() ? QColor(Qt::white) : Theme::textSecondary);
  painter.drawEllipse(QRectF(x, 2, knob, knob));
  if (FocusRing::shows(*this)) FocusRing::paint(painter, bounds, kHeight / 2);
}

Toggle2::Toggle2(const QString& label, std::optional<QString> subtitle, Binding<bool> isOn, QWidget* parent)
    : QWidget(parent), isOn_(std::move(isOn)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setSpacing(kLineSpacing);
  label_ = plainLabel(label, Theme::Typography::body(), Theme::text);
  label_->setWordWrap(true);
  column->addWidget(label_);
  if (subtitle) {
    subtitle_ = plainLabel(*subtitle, Theme::Typography::micro(), Theme::textTertiary);
    subtitle_->setWordWrap(true);
    column->addWidget(subtitle_);
  }
  row->addLayout(column, 1);
  row->addSpacing(kSpacing);
  switch_ = new MiniSwitch(isOn_.get ? isOn_.get() : false, this);
  row->addWidget(switch_, 0, Qt::AlignTop);
  connect(switch_, &QAbstractButton::clicked, this, [this] {
    if (isOn_.set) isOn_.set(!(isOn_.get ? isOn_.get() : false));
    switch_->setOn(isOn_.get ? isOn_.get() : false, true);
  });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Toggle2::sync() { switch_->setOn(isOn_.get ? isOn_.get() : false, false); }

}  // namespace vx
