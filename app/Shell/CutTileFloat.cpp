#include "app/Shell/CutTileFloat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <vector>

#include "app/Shell/WindowRaising.h"
#include "platform/display/x11/X11RoundTrip.h"

namespace vx::CutTileFloat {
namespace {

// Sway decides whether a window floats (and gives it the keyboard) once XWayland hands it the
// window's first picture, a while after the window is shown; the size is free again only after that.
constexpr int kFloatingDecided = 1500;  // milliseconds
// How long after its first showing a window's size is the manager's tile.
constexpr int kTilingMilliseconds = 3000;

class Watch final : public QObject {
 public:
  explicit Watch(QWidget* window) : QObject(window), window_(window), opens_(window->size()) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A showing kept off the screen (the launch's hidden main window) is no mapping.
    if (watched == window_ && event->type() == QEvent::Show &&
        !window_->testAttribute(Qt::WA_DontShowOnScreen))
      shown_.start();
    // The manager gives the tile as it maps the window; a tile the person makes later is theirs.
    if (watched == window_ && event->type() == QEvent::Resize && !remapped_ && window_->isVisible() &&
        shown_.isValid() && shown_.elapsed() < kTilingMilliseconds && isCut()) {
      remapped_ = true;
      // After the turn that told of the size: the window manager is done mapping it.
      QTimer::singleShot(0, this, [this] { remap(); });
    }
    if (window_ && window_->windowHandle() == watched && event->type() == QEvent::Expose && fixed_ &&
        window_->windowHandle()->isExposed()) {
      fixed_ = false;
      QTimer::singleShot(kFloatingDecided, this, [this] {
        if (!window_) return;
        window_->setMinimumSize(smallest_);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Shown after their window, they float over it with the keyboard, as at their opening.
        for (const QPointer<QWidget>& child : std::exchange(owned_, {}))
          if (child) child->show();
        WindowRaising::bringForward(window_);
      });
    }
    return false;
  }

 private:
  // Qt keeps to the window's smallest size whatever size the window manager gave: the server
  // knows the one given.
  bool isCut() const {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window_->testAttribute(Qt::WA_WState_Created)) return false;
    const auto given = windowSize(x11->connection(), static_cast<std::uint32_t>(window_->winId()));
    return given && (given->first < window_->minimumWidth() || given->second < window_->minimumHeight());
  }

  void remap() {
    if (!window_ || !window_->isVisible()) return;
    smallest_ = window_->minimumSize();
    QSize opens = opens_.expandedTo(smallest_);
    if (const QScreen* screen = window_->screen())
      opens = opens.boundedTo(screen->availableSize()).expandedTo(smallest_);
    // Its sheets and dialogs go with it and come back over it, and so does an alert that holds the
    // whole application, last: left under the window, it would block it unseen.
    std::vector<QWidget*> over;
    for (QWidget* child : window_->findChildren<QWidget*>())
      if (child->isWindow() && child->isVisible()) over.push_back(child);
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != window_ && top->isVisible() && top->isModal() && !top->parentWidget()) over.push_back(top);
    for (QWidget* child : over) {
      owned_.emplace_back(child);
      child->hide();
    }
    window_->hide();
    window_->setFixedSize(opens);
    fixed_ = true;
    if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(this);
    WindowRaising::bringForward(window_);
  }

  QPointer<QWidget> window_;
  QElapsedTimer shown_;
  // The size the window was made at, to open at.
  const QSize opens_;
  QSize smallest_;
  // The windows over it that were shown, in the order they come back, hidden while it is mapped
  // again.
  std::vector<QPointer<QWidget>> owned_;
  bool remapped_ = false;
  bool fixed_ = false;
};

}  // namespace

void watch(QWidget* window) {
  if (window && QGuiApplication::platformName() == QStringLiteral("xcb")) new Watch(window);
}

}  // namespace vx::CutTileFloat
