#include "app/Shell/MainWindow.h"

#include <QAction>
#include <QChildEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/WindowProtection.h"
#include "app/Model/WorkAreaKeeper.h"
#include "app/Shell/CutTileFloat.h"
#include "app/Shell/MainMenuBar.h"
#include "app/Shell/RootView.h"

namespace vx {

MainWindow::MainWindow(AppModel& model, MainMenuBar* menuBar, QWidget* parent)
    : QWidget(parent, Qt::Window), menuBar_(menuBar) {
  setObjectName(QStringLiteral("main"));
  setWindowTitle(QStringLiteral("Vexmara"));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  QSize size(kIdealWidth, kIdealHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableSize()).expandedTo(minimumSize());
  }
  resize(size);
  CutTileFloat::watch(this);
  // The window opens in the middle of its screen's work area; without a window manager nothing
  // else would place it, and it would sit in the screen's corner. A window manager's own placing is
  // kept within the work area, never partly off it.
  WorkAreaKeeper::openCentred(this, nullptr);
  WorkAreaKeeper::keepWithin(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (menuBar_) {
    menuBar_->setParent(this);
    layout->setMenuBar(menuBar_);
  }
  root_ = new RootView(model, this);
  layout->addWidget(protectedFromCapture(root_), 1);
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

void MainWindow::childEvent(QChildEvent* event) {
  // A sheet of this window is modal, which shadows the window's own shortcuts while it is up: each
  // sheet carries the quit action itself, so that Ctrl+Q still quits.
  if (event->type() == QEvent::ChildPolished && menuBar_) {
    auto* child = qobject_cast<QWidget*>(event->child());
    QAction* quit = menuBar_->action(MenuCommands::Command::quit);
    if (child && child->isWindow() && quit && !child->actions().contains(quit)) child->addAction(quit);
  }
  QWidget::childEvent(event);
}

}  // namespace vx
