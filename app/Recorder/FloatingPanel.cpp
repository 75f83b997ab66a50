#include "app/Recorder/FloatingPanel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <optional>
#include <vector>

#include "app/DesignSystem/WindowProtection.h"
#include "app/Recorder/QtCoordinates.h"
#include "platform/display/PanelFrame.h"
#include "platform/display/PanelWindows.h"

namespace vx {

struct FloatingPanel::X11 {
  std::optional<PanelWindows> windows;
  bool opened = false;
  std::function<std::expected<PanelWindows, DesktopError>()> open = [] {
    return PanelWindows::open(std::nullopt);
  };

  PanelWindows* get() {
    if (!opened) {
      opened = true;
      auto panel = open();
      open = nullptr;
      if (panel) windows.emplace(std::move(*panel));
    }
    return windows ? &*windows : nullptr;
  }
};

namespace {

bool onX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

}  // namespace

FloatingPanel::FloatingPanel(int level, bool ignoresMouse)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      level_(level),
      ignoresMouse_(ignoresMouse),
      x11_(std::make_unique<X11>()) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // A panel is never the active window (it takes no keyboard), and Qt shows tips only in the
  // active window unless told otherwise.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::NoFocus);
  setIgnoresMouse(ignoresMouse);
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::setIgnoresMouse(bool ignores) {
  ignoresMouse_ = ignores;
  setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
  if (windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) != ignores) {
    // Changing a window's flags hides it; a shown panel stays shown.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, ignores);
    if (shown) orderFront();
  }
  if (onX11() && testAttribute(Qt::WA_WState_Created)) {
    if (PanelWindows* x = x11_->get()) (void)x->setIgnoresMouse(static_cast<std::uint32_t>(winId()), ignores);
  }
}

void FloatingPanel::setContent(QWidget* content) {
  if (content_ == content) return;
  delete content_;
  content_ = content;
  if (content_) {
    if (content_->property(kDesktopBackdropProperty).toBool()) backdropWanted_ = true;
    content_->setParent(this);
    content_->setGeometry(rect());
    content_->show();
  }
}

void FloatingPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) content_->setGeometry(rect());
  if (shape_ && isVisible()) refreshShape();
}

void FloatingPanel::paintEvent(QPaintEvent*) {
  if (backdrop_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(rect(), backdrop_);
}

void FloatingPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  composited_.reset();
  managed_.reset();
}

bool FloatingPanel::isComposited() const {
  if (!onX11()) return true;
  if (composited_) return *composited_;
  PanelWindows* x = x11_->get();
  return !x || x->compositorRuns();
}

void FloatingPanel::setOpaqueShape(std::function<QRegion(QSize)> shape) {
  shape_ = std::move(shape);
  refreshShape();
}

void FloatingPanel::refreshShape() {
  // A hidden panel takes its shape as it is next shown.
  if (isVisible()) keepShape(isComposited());
}

void FloatingPanel::keepShape(bool composited) {
  if (shape_ && !composited) {
    setMask(shape_(size()));
  } else if (!mask().isEmpty()) {
    clearMask();
  }
}

void FloatingPanel::setDesktopBackdrop(bool wanted) {
  backdropWanted_ = wanted;
  if (!wanted) backdrop_ = QPixmap();
}

void FloatingPanel::setFrame(const RectF& globalFrame) {
  const QRectF wanted = QtCoordinates::qtFromGlobal(globalFrame);
  // X11 takes whole pixels within 16 bits; the clamp works in device pixels.
  const double scale = std::max(1.0, devicePixelRatioF());
  const PanelFrame clamped = clampPanelFrame(wanted.x() * scale, wanted.y() * scale, wanted.width() * scale,
                                             wanted.height() * scale);
  setGeometry(QRect(qRound(clamped.x / scale), qRound(clamped.y / scale),
                    std::max(1, qRound(clamped.width / scale)), std::max(1, qRound(clamped.height / scale))));
}

RectF FloatingPanel::frame() const { return QtCoordinates::globalFromQt(QRectF(geometry())); }

void FloatingPanel::setOrigin(PointF globalOrigin) {
  const RectF current = frame();
  setFrame({globalOrigin.x, globalOrigin.y, current.width, current.height});
}

void FloatingPanel::applyDesktopBehaviour() {
  if (!onX11()) return;
  PanelWindows* x = x11_->get();
  if (!x) {
    WindowProtection::protect(this);
    return;
  }
  // Marked through the panel's own connection, in the round trips of the floating: a connection of
  // the mark's own would cost the panel's first showing its set-up.
  const bool mark = WindowProtection::isEnabled() && !WindowProtection::isProtected(this);
  const PanelShowingAnswer answer =
      x->prepareShowing(static_cast<std::uint32_t>(winId()), {.ignoresMouse = ignoresMouse_,
                                                              .keepsContentCentred = keepsContentCentred_,
                                                              .markProtected = mark});
  composited_ = answer.compositorRuns;
  if (answer.floating) managed_ = answer.windowManagerRuns;
  if (mark) WindowProtection::protect(this, [&answer](std::uint32_t) { return answer.marked; });
}

void FloatingPanel::setKeepsContentCentred(bool keeps) { keepsContentCentred_ = keeps; }

void FloatingPanel::setConnectionOpener(std::function<std::expected<PanelWindows, DesktopError>()> open) {
  if (!x11_->opened && open) x11_->open = std::move(open);
}

void FloatingPanel::restackPanels() {
  if (!onX11()) return;
  PanelWindows* x = x11_->get();
  if (!x) return;
  // Every shown panel of ours in level order, this one last (on top) of its level.
  std::vector<PanelStacking> order;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* panel = qobject_cast<FloatingPanel*>(widget);
    if (!panel || panel == this || !panel->isVisible()) continue;
    order.push_back({static_cast<std::uint32_t>(panel->winId()), panel->level()});
  }
  order.push_back({static_cast<std::uint32_t>(winId()), level_});
  (void)x->restack(order, managed_);
}

void FloatingPanel::orderFront() {
  // The window manager reads the states as the window is mapped (Qt keeps them as it writes its
  // own): set before, with the compositing manager's answer this showing goes by.
  const bool shown = isVisible();
  applyDesktopBehaviour();
  // The desktop under the panel, taken before the panel covers it.
  // A panel already shown keeps the picture it has (a new one would show the panel itself).
  if (!shown) backdrop_ = QPixmap();
  if (backdropWanted_ && !shown && !isComposited()) {
    if (QScreen* screen = QGuiApplication::screenAt(geometry().center())) {
      const QRect local = geometry().translated(-screen->geometry().topLeft());
      backdrop_ = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
    }
  }
  keepShape(isComposited());
  show();
  restackPanels();
}

void FloatingPanel::orderOut() { hide(); }

void FloatingPanel::stayAbove(FloatingPanel* other) {
  if (!onX11() || !testAttribute(Qt::WA_WState_Created)) return;
  PanelWindows* x = x11_->get();
  if (!x) return;
  const std::optional<std::uint32_t> parent =
      other ? std::optional(static_cast<std::uint32_t>(other->winId())) : std::nullopt;
  (void)x->setTransientFor(static_cast<std::uint32_t>(winId()), parent);
}

void FloatingPanel::makeKey() {
  if (!canBecomeKey() || !isVisible()) return;
  activateWindow();
}

}  // namespace vx
