#include "app/DesignSystem/StyledButton.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"

namespace vx {

namespace {
constexpr double kSymbolGap = 6;
constexpr double kShadowOffset = 2;

bool animatesPress(const ButtonStyle& style) {
  return std::visit([](const auto& s) { return s.animatesPress; }, style);
}
}  // namespace

StyledButton::StyledButton(const QString& text, ButtonStyle style, QWidget* parent)
    : QPushButton(parent),
      style_(std::move(style)),
      metrics_(std::visit([](const auto& s) { return s.metrics(); }, style_)),
      hovering_(this, Theme::Motion::hover(),
                [this] {
                  refreshShadow();
                  update();
                }),
      pressed_(this, Theme::Motion::press(), [this] {
        refreshShadow();
        update();
      }) {
  FocusRing::follow(this);
  // Only the dialog that holds a button may make it the one Return presses; Qt would otherwise
  // make the first of them in the dialog the default, whatever it does.
  setAutoDefault(false);
  setText(text);
  setFont(metrics_.font);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(metrics_.isWide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (std::holds_alternative<PrimaryButtonStyle>(style_)) {
    shadow_ = new QGraphicsDropShadowEffect(this);
    shadow_->setOffset(0, kShadowOffset);
    setGraphicsEffect(shadow_);
  }
  connect(this, &QAbstractButton::pressed, this, [this] { syncPressed(); });
  connect(this, &QAbstractButton::released, this, [this] { syncPressed(); });
  refreshShadow();
}

void StyledButton::setSymbol(const QString& name) {
  if (name == symbol_) return;
  symbol_ = name;
  updateGeometry();
  update();
}

ButtonState StyledButton::state() const { return {isEnabled(), isDown(), hovering_.isOn()}; }

ButtonLook StyledButton::lookFor(const ButtonState& state) const {
  return std::visit([&](const auto& s) { return s.look(state); }, style_);
}

ButtonLook StyledButton::currentLook() const {
  const bool enabled = isEnabled();
  const double h = hovering_.progress();
  const double p = pressed_.progress();
  const ButtonLook rest = mix(lookFor({enabled, false, false}), lookFor({enabled, false, true}), h);
  const ButtonLook down = mix(lookFor({enabled, true, false}), lookFor({enabled, true, true}), h);
  return mix(rest, down, p);
}

QSize StyledButton::sizeHint() const {
  const QFontMetricsF fm(metrics_.font);
  double width = fm.horizontalAdvance(text()) + 2 * metrics_.padding;
  if (!symbol_.isEmpty())
    width += Symbols::boxFor(Theme::layoutPoints(metrics_.font)) + (text().isEmpty() ? 0 : kSymbolGap);
  return {static_cast<int>(std::ceil(width)), static_cast<int>(metrics_.height)};
}

QSize StyledButton::minimumSizeHint() const { return sizeHint(); }

void StyledButton::syncPressed() {
  if (animatesPress(style_)) {
    pressed_.set(isDown());
  } else {
    pressed_.setImmediately(isDown());
  }
}

void StyledButton::refreshShadow() {
  if (!shadow_) return;
  const ButtonLook look = currentLook();
  shadow_->setColor(look.shadow);
  shadow_->setBlurRadius(look.shadowBlur);
}

void StyledButton::enterEvent(QEnterEvent* event) {
  hovering_.set(true);
  QAbstractButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent* event) {
  hovering_.set(false);
  QAbstractButton::leaveEvent(event);
}

void StyledButton::hideEvent(QHideEvent* event) {
  // The hover flag starts false each time the button is shown again.
  hovering_.setImmediately(false);
  QAbstractButton::hideEvent(event);
}

void StyledButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    refreshShadow();
    update();
  }
  QAbstractButton::changeEvent(event);
}

void StyledButton::keyPressEvent(QKeyEvent* event) {
  // A button that shows it has the keyboard answers Return itself, in a dialog or not, before a
  // dialog's default could take it. One that only holds the focus a sheet gave it as it opened
  // shows nothing, so Return goes on to the default (or to nothing).
  const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (returnKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && isEnabled() &&
      FocusRing::shows(*this)) {
    click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

bool StyledButton::hitButton(const QPoint& position) const { return rect().contains(position); }

void StyledButton::paintEvent(QPaintEvent*) {
  const ButtonLook look = currentLook();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect());
  if (look.scale != 1) {
    painter.translate(bounds.center());
    painter.scale(look.scale, look.scale);
    painter.translate(-bounds.center());
  }
  painter.fillPath(ContinuousCorners::path(bounds, metrics_.radius), look.fill);
  if (look.highlightBorder) {
    QLinearGradient highlight(bounds.topLeft(), bounds.bottomLeft());
    highlight.setColorAt(0, Theme::opacity(Qt::white, 0.22));
    highlight.setColorAt(1, Qt::transparent);
    paintInnerBorder(painter, bounds, metrics_.radius, 1, QBrush(highlight));
  } else if (look.border.alpha() > 0) {
    paintInnerBorder(painter, bounds, metrics_.radius, 1, look.border);
  }
  if (FocusRing::shows(*this)) FocusRing::paint(painter, bounds, metrics_.radius);

  const QFontMetricsF fm(metrics_.font);
  const double textWidth = fm.horizontalAdvance(text());
  const double symbolSide = symbol_.isEmpty() ? 0 : Symbols::boxFor(Theme::layoutPoints(metrics_.font));
  const double gap = symbol_.isEmpty() || text().isEmpty() ? 0 : kSymbolGap;
  const double contentWidth = symbolSide + gap + textWidth;
  double x = bounds.center().x() - contentWidth / 2;
  if (!symbol_.isEmpty()) {
    Symbols::paint(painter, QRectF(x, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide), symbol_,
                   look.text);
    x += symbolSide + gap;
  }
  painter.setFont(metrics_.font);
  painter.setPen(look.text);
  painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
}

}  // namespace vx
