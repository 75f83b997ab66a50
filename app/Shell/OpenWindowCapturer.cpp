#include "app/Shell/OpenWindowCapturer.h"

#include "app/Shell/AppDelegate.h"

namespace vx {

OpenWindowCapturer::OpenWindowCapturer(QWidget* window, std::function<void()> openWindow)
    : QWidget(window), openWindow_(std::move(openWindow)) {
  setObjectName(QStringLiteral("openWindowCapturer"));
  setGeometry(0, 0, 0, 0);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OpenWindowCapturer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  AppDelegate::openMainWindow = openWindow_;
}

}  // namespace vx
