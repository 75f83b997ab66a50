#pragma once
// The application-wide alerts of the model: its error message under "Something went wrong" and its
// notice under the notice's title, each with one "OK" that clears it, and what a package that did
// not open offers instead, taken or cancelled. They sit on the main window when one is shown, else
// they are modal to the application. An error comes up only once no agent operation and no
// recording an agent started is under way: one that answers the agent is the agent's, not the
// person's.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/DesignSystem/Alert.h"
#include "appmodel/Notice.h"
#include "appmodel/Observable.h"
#include "appmodel/OpenOffer.h"

class QWidget;

namespace vx {

class AgentErrorHold;
class Alerter;
class AppModel;

class ModelAlerts {
 public:
  static Alert errorAlert(const std::string& message);
  static Alert noticeAlert(const Notice& notice);
  // The offer's action and "Cancel"; the action is the default.
  static Alert offerAlert(const OpenOffer& offer);

  // `window` gives the window to show them on (null: none); the model, alerter and hold (null:
  // none) outlive this.
  ModelAlerts(AppModel& model, Alerter& alerter, std::function<QWidget*()> window,
              AgentErrorHold* agentErrors = nullptr);

 private:
  void showError();
  void showNotice();
  void showOffer();

  AppModel& model_;
  Alerter& alerter_;
  std::function<QWidget*()> window_;
  AgentErrorHold* agentErrors_;
  bool showingError_ = false;
  bool showingNotice_ = false;
  bool showingOffer_ = false;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
