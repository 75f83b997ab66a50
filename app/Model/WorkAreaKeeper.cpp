#include "app/Model/WorkAreaKeeper.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "app/Model/WindowPlacement.h"

namespace vx::WorkAreaKeeper {
namespace {

RectF rectOf(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }
QRect qRectOf(const RectF& r) { return QRect(qRound(r.x), qRound(r.y), qRound(r.width), qRound(r.height)); }

// Moves `window` so that its frame (decorations included) lands on `frame`, resizing its inside
// by as much as the frame changes size.
void placeFrame(QWidget* window, const QRect& frame) {
  const QRect now = window->frameGeometry();
  if (frame == now) return;
  const QRect inside = window->geometry();
  window->setGeometry(inside.x() + frame.x() - now.x(), inside.y() + frame.y() - now.y(),
                      inside.width() + frame.width() - now.width(),
                      inside.height() + frame.height() - now.height());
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
  static constexpr int kPlacingMilliseconds = 2000;

  void fit() {
    if (fitting_ || !window_ || window_->isMaximized() || window_->isFullScreen()) return;
    const QRect work = workAreaOf(window_);
    if (work.isEmpty()) return;
    fitting_ = true;
    placeFrame(window_, qRectOf(WindowPlacement::within(rectOf(window_->frameGeometry()), rectOf(work))));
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
    if (object == sheet_ && type == QEvent::Show) shown_.start();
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
    const QRect work = workAreaOf(parent_);
    const QRect frame = sheet_->frameGeometry();
    const RectF placed = WindowPlacement::centredOn(SizeF{double(frame.width()), double(frame.height())},
                                                    rectOf(parent_->frameGeometry()), rectOf(work));
    placeFrame(sheet_, qRectOf(placed));
  }

  static constexpr int kPlacingMilliseconds = 2000;

  QPointer<QWidget> sheet_;
  QPointer<QWidget> parent_;
  QElapsedTimer shown_;
};

}  // namespace

void keepWithin(QWidget* window) {
  if (!window || window->findChild<WithinFilter*>(QString(), Qt::FindDirectChildrenOnly)) return;
  window->installEventFilter(new WithinFilter(window));
}

void keepCentred(QWidget* sheet) {
  if (!sheet || sheet->findChild<CentredFilter*>(QString(), Qt::FindDirectChildrenOnly)) return;
  auto* filter = new CentredFilter(sheet);
  sheet->installEventFilter(filter);
  filter->follow();
}

}  // namespace vx::WorkAreaKeeper
