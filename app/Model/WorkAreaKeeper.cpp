#include "app/Model/WorkAreaKeeper.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/Model/WindowPlacement.h"
#include "platform/display/x11/X11FrameExtents.h"

namespace vx::WorkAreaKeeper {
namespace {

RectF rectOf(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }
QRect qRectOf(const RectF& r) { return QRect(qRound(r.x), qRound(r.y), qRound(r.width), qRound(r.height)); }

// Qt keeps the frame it read while the window manager was still making it (its first size, 1×1)
// until the window is next configured.
bool frameIsStale(const QWidget* window) { return !window->frameGeometry().contains(window->geometry()); }

// The window's frame, decorations included: as the window manager announces it where it runs on X,
// else as Qt knows it, with the inside standing for a frame Qt read too early.
std::optional<QRect> announcedFrame(const QWidget* window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !window->internalWinId()) return std::nullopt;
  const auto e = readFrameExtents(x11->connection(), std::uint32_t(window->internalWinId()));
  if (!e) return std::nullopt;
  return window->geometry().adjusted(-e->left, -e->top, e->right, e->bottom);
}

QRect frameOf(const QWidget* window) {
  if (const auto announced = announcedFrame(window)) return *announced;
  return frameIsStale(window) ? window->geometry() : window->frameGeometry();
}

// Moves `window`, whose frame (decorations included) is `now`, so that its frame lands on `frame`,
// resizing its inside by as much as the frame changes size.
void placeFrame(QWidget* window, const QRect& now, const QRect& frame) {
  if (frame == now) return;
  const QRect inside = window->geometry();
  window->setGeometry(inside.x() + frame.x() - now.x(), inside.y() + frame.y() - now.y(),
                      inside.width() + frame.width() - now.width(),
                      inside.height() + frame.height() - now.height());
}

// The filters carry no meta-object of their own, so findChild would take any child for one.
template <class Filter>
bool hasFilter(const QWidget* window) {
  for (const QObject* child : window->children()) {
    if (dynamic_cast<const Filter*>(child)) return true;
  }
  return false;
}

// The window manager frames and places a window just after it is shown: moves within this long of
// the showing are its own, later ones the person's.
constexpr int kPlacingMilliseconds = 2000;

// A window manager slowed down by a busy machine may still be making the frame after the placing
// time; it is waited for this long at most.
constexpr int kFramingMilliseconds = 20000;

// Calls `look` every tenth of a second until the window manager's placing time after `shown` is
// over and `window`'s frame is known: the frame's size comes as a property of its own, after the
// window manager's moves, and Qt sends no event for it.
void lookWhilePlacing(QWidget* window, QObject* owner, const QElapsedTimer& shown,
                      std::function<void()> look) {
  auto* again = new QTimer(owner);
  again->setInterval(100);
  QObject::connect(
      again, &QTimer::timeout, owner,
      [again, &shown, window = QPointer<QWidget>(window), look = std::move(look)] {
        look();
        const qint64 elapsed = shown.isValid() ? shown.elapsed() : kFramingMilliseconds;
        const bool framed = window && (announcedFrame(window) || !frameIsStale(window));
        if (!window || elapsed >= kFramingMilliseconds || (framed && elapsed >= kPlacingMilliseconds))
          again->deleteLater();
      });
  again->start();
}

// Moves `window` so that its frame is centred on `on`, held within `work`.
void centreFrameOn(QWidget* window, const QRect& on, const QRect& work) {
  const QRect frame = frameOf(window);
  placeFrame(window, frame,
             qRectOf(WindowPlacement::centredOn(SizeF{double(frame.width()), double(frame.height())},
                                                rectOf(on), rectOf(work))));
}

QRect workAreaOf(const QWidget* window) {
  const QScreen* screen = window->screen();
  return screen ? screen->availableGeometry() : QRect();
}

class WithinFilter final : public QObject {
 public:
  explicit WithinFilter(QWidget* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (object != window_) return false;
    switch (event->type()) {
      case QEvent::Show:
        shown_.start();
        fit();
        break;
      case QEvent::Move:
      case QEvent::Resize:
        // The window manager's framing and placing, which come as moves just after the showing;
        // the person's own moves later are theirs.
        if (shown_.isValid() && shown_.elapsed() < kPlacingMilliseconds) fit();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void fit() {
    if (fitting_ || !window_ || window_->isMaximized() || window_->isFullScreen()) return;
    const QRect work = workAreaOf(window_);
    if (work.isEmpty()) return;
    fitting_ = true;
    const QRect frame = frameOf(window_);
    placeFrame(window_, frame, qRectOf(WindowPlacement::within(rectOf(frame), rectOf(work))));
    fitting_ = false;
  }

  QPointer<QWidget> window_;
  QElapsedTimer shown_;
  bool fitting_ = false;
};

class CentredFilter final : public QObject {
 public:
  explicit CentredFilter(QWidget* sheet) : QObject(sheet), sheet_(sheet) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (object == sheet_ && type == QEvent::Show) {
      shown_.start();
      lookWhilePlacing(sheet_, this, shown_, [this] { centre(); });
    }
    if (object == sheet_ && (type == QEvent::Show || type == QEvent::Resize)) centre();
    // The window manager may place the sheet itself once it maps it, after it was centred: that
    // move, just after the showing, is put right again.
    if (object == sheet_ && type == QEvent::Move && shown_.isValid() && shown_.elapsed() < kPlacingMilliseconds)
      centre();
    if (object == parent_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
      centre();
    return false;
  }

  void follow() {
    QWidget* parent = sheet_ && sheet_->parentWidget() ? sheet_->parentWidget()->window() : nullptr;
    if (parent == parent_) return;
    if (parent_) parent_->removeEventFilter(this);
    parent_ = parent;
    if (parent_) parent_->installEventFilter(this);
  }

 private:
  void centre() {
    follow();
    if (!sheet_ || !parent_ || !sheet_->isVisible()) return;
    centreFrameOn(sheet_, frameOf(parent_), workAreaOf(parent_));
  }

  QPointer<QWidget> sheet_;
  QPointer<QWidget> parent_;
  QElapsedTimer shown_;
};

class OpenCentredFilter final : public QObject {
 public:
  OpenCentredFilter(QWidget* window, QWidget* over) : QObject(window), window_(window), over_(over) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (object != window_) return false;
    const QEvent::Type type = event->type();
    // A showing kept off the screen (the launch's hidden main window) is no opening: the window
    // manager places the window only once it is mapped, and its sheets follow that placing.
    if (type == QEvent::Show && window_->testAttribute(Qt::WA_DontShowOnScreen)) return false;
    if (type == QEvent::Show && !shown_.isValid()) {
      shown_.start();
      centre();
      lookWhilePlacing(window_, this, shown_, [this] { centre(); });
    }
    // The window manager's own placing, just after the first showing, is put right again.
    if ((type == QEvent::Move || type == QEvent::Resize) && shown_.isValid() &&
        shown_.elapsed() < kPlacingMilliseconds)
      centre();
    return false;
  }

 private:
  void centre() {
    if (placing_ || !window_) return;
    const QRect work = workAreaOf(window_);
    if (work.isEmpty()) return;
    const QWidget* over = over_ && over_->isVisible() ? over_->window() : nullptr;
    placing_ = true;
    centreFrameOn(window_, over ? frameOf(over) : work, work);
    placing_ = false;
  }

  QPointer<QWidget> window_;
  QPointer<QWidget> over_;
  QElapsedTimer shown_;
  bool placing_ = false;
};

}  // namespace

void keepWithin(QWidget* window) {
  if (!window || hasFilter<WithinFilter>(window)) return;
  window->installEventFilter(new WithinFilter(window));
}

void keepCentred(QWidget* sheet) {
  if (!sheet || hasFilter<CentredFilter>(sheet)) return;
  auto* filter = new CentredFilter(sheet);
  sheet->installEventFilter(filter);
  filter->follow();
}

void openCentred(QWidget* window, QWidget* over) {
  if (!window || hasFilter<OpenCentredFilter>(window)) return;
  window->installEventFilter(new OpenCentredFilter(window, over));
}

}  // namespace vx::WorkAreaKeeper
