#pragma once
// Puts the close guard on a main window: closing it while an unsaved recording is open asks first
// (keep, delete or stay), and the window closes only once the answer has settled it.

class QWidget;

namespace vx {

class Alerter;
class AppModel;

namespace CloseGuardInstaller {

// `model` and `alerter` outlive the window. The window's own widget takes the keyboard first.
void install(QWidget* window, AppModel& model, Alerter& alerter);

}  // namespace CloseGuardInstaller
}  // namespace vx
