#include "app/Recorder/RecorderController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/Recorder/RecorderBar.h"
#include "app/Shell/AppDelegate.h"
#include "app/Shell/WindowProtection.h"

namespace vx {

RecorderController& RecorderController::shared() {
  static RecorderController controller;
  return controller;
}

void RecorderController::setModel(AppModel* model) { model_ = model; }

void RecorderController::showBar() {
  if (!barPanel_) {
    auto* bar = new RecorderBar();
    bar->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(bar, &RecorderBar::openProjectsClicked, this, [] { AppDelegate::showMainWindow(); });
    connect(bar, &RecorderBar::closeClicked, this, [this] { hideBar(); });
    barPanel_ = bar;
    emit barPanelChanged();
  }
  QWidget* bar = barPanel_.data();
  if (!bar->isVisible()) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
      const QRect free = screen->availableGeometry();
      bar->move(free.center().x() - bar->width() / 2,
                free.bottom() + 1 - RecorderBar::kBottomMargin - bar->height());
    }
  }
  WindowProtection::protect(bar);
  bar->show();
  bar->raise();
}

void RecorderController::hideBar() {
  if (barPanel_) barPanel_->hide();
}

void RecorderController::applyLaunchPick() {
  // Source picking from the launch arguments comes with the recorder's picker.
}

QWidget* RecorderController::barPanel() const { return barPanel_.data(); }

void RecorderController::releaseBar() {
  if (!barPanel_) return;
  delete barPanel_.data();
  emit barPanelChanged();
}

}  // namespace vx
