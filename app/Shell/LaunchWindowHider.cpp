#include "app/Shell/LaunchWindowHider.h"

#include <QPointer>
#include <QTimer>

#include "appmodel/AppModel.h"
#include "appmodel/RecordingRoad.h"

namespace vx {

HiderView::HiderView(AppModel& model, QWidget* window) : QWidget(window), model_(model) {
  setObjectName(QStringLiteral("launchWindowHider"));
  setGeometry(0, 0, 0, 0);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HiderView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Children are shown before their window is mapped, so this runs before anything reaches the
  // screen.
  movedIntoWindow(window());
}

void HiderView::movedIntoWindow(QWidget* window) {
  if (!window || !window->isWindow() || LaunchWindowHider::hasRun_) return;
  LaunchWindowHider::hasRun_ = true;
  // The launch shows this window: its project, or the onboarding sheet on it.
  if (model_.launchArgument(AppModel::kOpenArgument)) return;
  if (*model_.showsOnboarding) return;
  // A recording the last run left unfinished is offered on the home screen; behind the bar alone the
  // offer would wait unseen until the projects were opened.
  if (!model_.recordingRoad().recoverable->empty()) return;
  // Shown as far as Qt is concerned, but never mapped, so it cannot flash on screen.
  window->setAttribute(Qt::WA_DontShowOnScreen, true);
  QTimer::singleShot(0, window, [hidden = QPointer<QWidget>(window)] {
    if (!hidden) return;
    hidden->hide();
    // A later AppDelegate::showMainWindow() maps it as any other window.
    hidden->setAttribute(Qt::WA_DontShowOnScreen, false);
  });
}

HiderView* LaunchWindowHider::placeIn(QWidget* window, AppModel& model) {
  return new HiderView(model, window);
}

}  // namespace vx
