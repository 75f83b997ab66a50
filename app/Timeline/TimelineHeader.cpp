#include "app/Timeline/TimelineHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "app/DesignSystem/MenuHover.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Timeline/LaneMenus.h"
#include "app/Timeline/TimelineLabels.h"

namespace vx {

namespace {

constexpr double kSymbolPoints = 10;
constexpr int kDividerHeight = 14;

}  // namespace

TimelineHeader::TimelineHeader(std::function<void(const TimelineAction&)> act, std::function<void(int)> zoom,
                               QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
  row->setSpacing(kSpacing);

  auto* title = new QLabel(qtText(TimelineLabels::kTitle), this);
  QFont font = Theme::systemFont(kTitlePoints, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, kTitleTracking);
  title->setFont(font);
  QPalette palette = title->palette();
  palette.setColor(QPalette::WindowText, Theme::textTertiary);
  title->setPalette(palette);
  row->addWidget(title);
  row->addStretch(1);

  split_ = new StyledButton(qtText(TimelineLabels::kSplit), GhostButtonStyle{}, this);
  split_->setSymbol(QStringLiteral("scissors"));
  split_->setToolTip(qtText(TimelineLabels::kSplitHelp));
  connect(split_, &QAbstractButton::clicked, this, [act] { act(TimelineActionKinds::SplitClip{}); });
  row->addWidget(split_);

  addZoom_ = new QToolButton(this);
  addZoom_->setText(qtText(TimelineLabels::kAddZoom));
  addZoom_->setIcon(Symbols::icon(QStringLiteral("plus.magnifyingglass"), Symbols::boxFor(kSymbolPoints), Theme::text));
  addZoom_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  addZoom_->setPopupMode(QToolButton::MenuButtonPopup);
  addZoom_->setAutoRaise(true);
  addZoom_->setFont(Theme::Typography::control());
  addZoom_->setToolTip(qtText(TimelineLabels::kAddZoomHelp));
  addZoom_->setAccessibleName(qtText(TimelineLabels::kAddZoom));
  QPalette buttonPalette = addZoom_->palette();
  buttonPalette.setColor(QPalette::ButtonText, Theme::text);
  buttonPalette.setColor(QPalette::Button, Theme::surface);
  addZoom_->setPalette(buttonPalette);
  auto* menu = new QMenu(addZoom_);
  for (const MenuEntry& entry : LaneMenus::addZoomMenu()) {
    if (entry.isSeparator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(Symbols::icon(QString::fromStdString(entry.symbol), 14, Theme::textSecondary),
                                      QString::fromStdString(entry.title));
    const TimelineAction chosen = *entry.action;
    connect(action, &QAction::triggered, this, [act, chosen] { act(chosen); });
  }
  addZoom_->setMenu(menu);
  MenuHover::leaveWhenHidden(menu, addZoom_);
  connect(addZoom_, &QToolButton::clicked, this, [act] { act(TimelineActionKinds::AddZoom{ZoomKind::manual}); });
  row->addWidget(addZoom_);

  auto* divider = new QWidget(this);
  divider->setFixedSize(1, kDividerHeight);
  divider->setAutoFillBackground(true);
  QPalette dividerPalette = divider->palette();
  dividerPalette.setColor(QPalette::Window, Theme::stroke);
  divider->setPalette(dividerPalette);
  row->addWidget(divider);

  zoomOut_ = new StyledButton(QString(), GhostButtonStyle{}, this);
  zoomOut_->setSymbol(QStringLiteral("minus.magnifyingglass"));
  zoomOut_->setToolTip(qtText(TimelineLabels::kZoomOutHelp));
  zoomOut_->setAccessibleName(qtText(TimelineLabels::kZoomOutName));
  connect(zoomOut_, &QAbstractButton::clicked, this, [zoom] { zoom(-1); });
  row->addWidget(zoomOut_);

  zoomIn_ = new StyledButton(QString(), GhostButtonStyle{}, this);
  zoomIn_->setSymbol(QStringLiteral("plus.magnifyingglass"));
  zoomIn_->setToolTip(qtText(TimelineLabels::kZoomInHelp));
  zoomIn_->setAccessibleName(qtText(TimelineLabels::kZoomInName));
  connect(zoomIn_, &QAbstractButton::clicked, this, [zoom] { zoom(+1); });
  row->addWidget(zoomIn_);
}

void TimelineHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::surface);
  p.fillRect(QRect(0, height() - 1, width(), 1), Theme::stroke);
}

}  // namespace vx
