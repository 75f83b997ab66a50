#include "app/Shell/ModelAlerts.h"

#include "app/Agent/AgentErrorHold.h"
#include "app/DesignSystem/Alerter.h"
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/RecordingRoad.h"

namespace vx {

Alert ModelAlerts::errorAlert(const std::string& message) {
  return Alert{.style = Alert::Style::warning,
               .title = QStringLiteral("Something went wrong"),
               .message = QString::fromStdString(message),
               .buttons = {QStringLiteral("OK")}};
}

Alert ModelAlerts::noticeAlert(const Notice& notice) {
  return Alert{.style = Alert::Style::informational,
               .title = QString::fromStdString(notice.title),
               .message = QString::fromStdString(notice.message),
               .buttons = {QStringLiteral("OK")}};
}

Alert ModelAlerts::offerAlert(const OpenOffer& offer) {
  return Alert{.style = Alert::Style::warning,
               .title = QString::fromStdString(offer.title()),
               .message = QString::fromStdString(offer.message()),
               .buttons = {QString::fromStdString(offer.actionTitle()), QStringLiteral("Cancel")}};
}

ModelAlerts::ModelAlerts(AppModel& model, Alerter& alerter, std::function<QWidget*()> window,
                         AgentErrorHold* agentErrors)
    : model_(model), alerter_(alerter), window_(std::move(window)), agentErrors_(agentErrors) {
  subscriptions_.push_back(model_.messages().errorMessage.subscribe([this](const auto&) { showError(); }));
  if (agentErrors_) {
    subscriptions_.push_back(agentErrors_->running.subscribe([this](const auto&) { showError(); }));
    subscriptions_.push_back(
        model_.recordingRoad().recordingStartedBy.subscribe([this](const auto&) { showError(); }));
    subscriptions_.push_back(
        model_.recordingRoad().captureState.subscribe([this](const auto&) { showError(); }));
  }
  subscriptions_.push_back(model_.messages().notice.subscribe([this](const auto&) { showNotice(); }));
  subscriptions_.push_back(model_.projectFiles().openOffer.subscribe([this](const auto&) { showOffer(); }));
  showError();
  showNotice();
  showOffer();
}

void ModelAlerts::showError() {
  if (showingError_ || !model_.messages().errorMessage->has_value()) return;
  // An agent's operation, or a recording an agent started while it runs, answers the agent with
  // its errors; one that ended on its own is the person's to hear of.
  const bool agentsRecording = model_.recordingRoad().recordingStartedBy->has_value() &&
                               *model_.recordingRoad().captureState != CaptureState::idle();
  if (agentErrors_ && (*agentErrors_->running > 0 || agentsRecording)) return;
  showingError_ = true;
  const std::string shown = **model_.messages().errorMessage;
  alerter_.show(errorAlert(shown), window_ ? window_() : nullptr, [this, shown](int) {
    showingError_ = false;
    // A newer message that came while this one was up is shown next.
    if (*model_.messages().errorMessage == std::optional<std::string>(shown)) {
      model_.messages().errorMessage.set(std::nullopt);
    } else {
      showError();
    }
  });
}

void ModelAlerts::showNotice() {
  if (showingNotice_ || !model_.messages().notice->has_value()) return;
  showingNotice_ = true;
  const Notice shown = **model_.messages().notice;
  alerter_.show(noticeAlert(shown), window_ ? window_() : nullptr, [this, shown](int) {
    showingNotice_ = false;
    if (*model_.messages().notice == std::optional<Notice>(shown)) {
      model_.messages().notice.set(std::nullopt);
    } else {
      showNotice();
    }
  });
}

void ModelAlerts::showOffer() {
  if (showingOffer_ || !model_.projectFiles().openOffer->has_value()) return;
  showingOffer_ = true;
  const OpenOffer shown = **model_.projectFiles().openOffer;
  alerter_.show(offerAlert(shown), window_ ? window_() : nullptr, [this, shown](int answer) {
    showingOffer_ = false;
    if (*model_.projectFiles().openOffer != std::optional<OpenOffer>(shown)) return showOffer();
    if (answer == 0) {
      model_.projectFiles().acceptOpenOffer(shown);
    } else {
      model_.projectFiles().openOffer.set(std::nullopt);
    }
  });
}

}  // namespace vx
