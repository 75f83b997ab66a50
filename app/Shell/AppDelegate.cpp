#include "app/Shell/AppDelegate.h"

namespace vx {

namespace {
AppDelegate* sharedDelegate = nullptr;
}  // namespace

AppDelegate::AppDelegate(AppModel& model, QObject* parent) : QObject(parent), model_(model) {
  sharedDelegate = this;
}

AppDelegate::~AppDelegate() {
  if (sharedDelegate == this) sharedDelegate = nullptr;
}

AppDelegate* AppDelegate::shared() { return sharedDelegate; }

void AppDelegate::requestQuit() {}

void AppDelegate::showMainWindow() {}

void AppDelegate::hideMainWindows() {}

}  // namespace vx
