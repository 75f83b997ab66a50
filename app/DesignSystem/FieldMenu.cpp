#include "app/DesignSystem/FieldMenu.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/MenuHover.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

FieldMenu::FieldMenu(ChoiceModel choices, QWidget* parent)
    : QWidget(parent),
      choices_(std::move(choices)),
      hovering_(this, Theme::Motion::hover(), [this] { update(); }) {
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(static_cast<int>(kHeight));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::follow(this);
}

QColor FieldMenu::fill(bool hovering) { return hovering ? Theme::surfaceHover : Theme::surfaceRaised; }

QSize FieldMenu::sizeHint() const {
  const QFontMetricsF fm(Theme::Typography::body());
  const double width =
      2 * kPadding + fm.horizontalAdvance(currentLabel()) + kGap + Symbols::boxFor(kChevronPoints);
  return {static_cast<int>(std::ceil(width)), static_cast<int>(kHeight)};
}

QMenu* FieldMenu::buildMenu(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  const auto selected = choices_.selected();
  for (qsizetype i = 0; i < choices_.labels.size(); ++i) {
    const auto index = static_cast<std::size_t>(i);
    QAction* action = menu->addAction(plainMenuText(choices_.labels[i]));
    const bool on = selected == index;
    if (on) action->setIcon(Symbols::icon(QStringLiteral("checkmark"), 12, Theme::text));
    auto choose = choices_.choose;
    QObject::connect(action, &QAction::triggered, menu, [choose, index] { choose(index); });
  }
  return menu;
}

void FieldMenu::sync() {
  if (currentLabel() != paintedLabel_) update();
}

void FieldMenu::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  popUp(false);
}

void FieldMenu::popUp(bool fromKeyboard) {
  QMenu* menu = buildMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  connect(menu, &QMenu::triggered, this, [this] { update(); });
  MenuHover::leaveWhenHidden(menu, this);
  // From the keyboard the chosen option is highlighted, so the arrows go on from there.
  QAction* active = nullptr;
  if (fromKeyboard) {
    const auto selected = choices_.selected();
    const QList<QAction*> actions = menu->actions();
    if (!actions.isEmpty())
      active = actions.value(selected ? static_cast<qsizetype>(*selected) : 0, actions.front());
  }
  menu->popup(mapToGlobal(QPoint(0, height())), active);
  if (active) menu->setActiveAction(active);
}

void FieldMenu::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) break;
      popUp(true);
      return event->accept();
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void FieldMenu::enterEvent(QEnterEvent* event) {
  hovering_.set(true);
  QWidget::enterEvent(event);
}

void FieldMenu::leaveEvent(QEvent* event) {
  hovering_.set(false);
  QWidget::leaveEvent(event);
}

void FieldMenu::hideEvent(QHideEvent* event) {
  hovering_.setImmediately(false);
  QWidget::hideEvent(event);
}

void FieldMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  paintPanelSurface(painter, bounds, kRadius, Theme::mix(fill(false), fill(true), hovering_.progress()));
  if (FocusRing::shows(*this)) FocusRing::paint(painter, bounds, kRadius);
  const double chevron = Symbols::boxFor(kChevronPoints);
  const QRectF chevronBox(bounds.right() - kPadding - chevron, bounds.center().y() - chevron / 2, chevron,
                          chevron);
  Symbols::paint(painter, chevronBox, QStringLiteral("chevron.up.chevron.down"), Theme::textTertiary);
  const QRectF textBox(bounds.left() + kPadding, bounds.top(),
                       chevronBox.left() - kGap - bounds.left() - kPadding, bounds.height());
  painter.setFont(Theme::Typography::body());
  painter.setPen(Theme::text);
  paintedLabel_ = currentLabel();
  const QString shown =
      QFontMetricsF(painter.font()).elidedText(paintedLabel_, Qt::ElideRight, textBox.width());
  painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

}  // namespace vx
