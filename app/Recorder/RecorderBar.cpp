#include "app/Recorder/RecorderBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

RecorderBar::RecorderBar(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("recorderBar"));
  setWindowTitle(QStringLiteral("Vexmara Recorder"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(kWidth, kHeight);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(Panel::kPadding + 4, Panel::kPadding, Panel::kPadding, Panel::kPadding);
  layout->setSpacing(Panel::kSpacing);
  layout->addWidget(plainLabel(QStringLiteral("Vexmara"), Theme::Typography::headline(), Theme::text, this));
  layout->addStretch(1);
  openProjects_ = new StyledButton(QStringLiteral("Open Projects"), SecondaryButtonStyle{}, this);
  openProjects_->setSymbol(QStringLiteral("film.stack"));
  layout->addWidget(openProjects_);
  close_ =
      new IconButton(QStringLiteral("xmark"), QStringLiteral("Close"), false, IconButton::kDefaultSize, this);
  layout->addWidget(close_);
  connect(openProjects_, &QAbstractButton::clicked, this, &RecorderBar::openProjectsClicked);
  connect(close_, &QAbstractButton::clicked, this, &RecorderBar::closeClicked);
}

void RecorderBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Panel::kRadius, Panel::kRadius);
  painter.fillPath(shape, Theme::surface);
  painter.setPen(QPen(Theme::strokeStrong, 1));
  painter.drawPath(shape);
}

}  // namespace vx
