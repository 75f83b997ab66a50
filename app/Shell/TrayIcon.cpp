#include "app/Shell/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "appmodel/AppModel.h"
#include "appmodel/RecordingRoad.h"

namespace vx {

namespace {
constexpr double kIconSide = 22;
}  // namespace

TrayIcon::TrayIcon(AppModel& model, Actions actions, QObject* parent)
    : QObject(parent), model_(model), actions_(std::move(actions)), menu_(std::make_unique<QMenu>()) {
  menu_->setObjectName(QStringLiteral("trayMenu"));
  icon_ = new QSystemTrayIcon(this);
  icon_->setToolTip(QStringLiteral("Vexmara"));
  icon_->setContextMenu(menu_.get());
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
  });
  subscriptions_.push_back(model_.recordingRoad().captureState.subscribe([this](const auto&) { refresh(); }));
  subscriptions_.push_back(
      model_.recordingRoad().recordingDuration.subscribe([this](const auto&) { refresh(); }));
  refresh();
  // Qt docks the icon once a tray host takes the notification area, also one that starts later.
  icon_->show();
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::refresh() {
  const CaptureState state = *model_.recordingRoad().captureState;
  const QString symbol = TrayMenu::symbol(state);
  if (symbol != shownSymbol_) {
    shownSymbol_ = symbol;
    icon_->setIcon(Symbols::icon(
        symbol, kIconSide, state.kind() == CaptureState::Kind::recording ? Theme::recording : Theme::text));
  }
  menu_->clear();
  for (const TrayMenu::Item& item : TrayMenu::items(state, *model_.recordingRoad().recordingDuration)) {
    if (item.action == TrayMenu::Action::separator) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(item.title);
    if (item.action == TrayMenu::Action::none) {
      action->setEnabled(false);
      continue;
    }
    const TrayMenu::Action what = item.action;
    connect(action, &QAction::triggered, this, [this, what] { run(what); });
  }
}

void TrayIcon::discard() {
  CaptureEngine* engine = model_.recordingRoad().capture();
  if (!engine) {
    model_.recordingRoad().recordingStartedBy.set(std::nullopt);
    return;
  }
  // No project is made: the engine abandons the recording; then the agent that started it is
  // forgotten, on the main thread.
  discards_.async([this, engine] {
    engine->cancel();
    QMetaObject::invokeMethod(
        this, [this] { model_.recordingRoad().recordingStartedBy.set(std::nullopt); }, Qt::QueuedConnection);
  });
}

void TrayIcon::run(TrayMenu::Action action) {
  const auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  CaptureEngine* engine = model_.recordingRoad().capture();
  switch (action) {
    case TrayMenu::Action::pause:
      if (engine) engine->pause();
      return;
    case TrayMenu::Action::resume:
      if (engine) engine->resume();
      return;
    case TrayMenu::Action::stop:
      model_.recordingRoad().stopRecording();
      return;
    case TrayMenu::Action::discard:
      return discard();
    case TrayMenu::Action::newRecording:
      return call(actions_.newRecording);
    case TrayMenu::Action::openProjects:
      return call(actions_.openProjects);
    case TrayMenu::Action::quit:
      return call(actions_.quit);
    case TrayMenu::Action::none:
    case TrayMenu::Action::separator:
      return;
  }
}

}  // namespace vx
