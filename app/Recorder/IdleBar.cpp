#include "app/Recorder/IdleBar.h"

#include <QHBoxLayout>

#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/BarDivider.h"
#include "app/Recorder/BarIconButton.h"
#include "app/Recorder/BarItem.h"
#include "app/Recorder/BarTitles.h"
#include "app/Recorder/DeviceItem.h"
#include "app/Recorder/RecorderController.h"
#include "appmodel/AppModel.h"
#include "appmodel/RecordingRoad.h"

namespace vx {

IdleBar::IdleBar(RecorderController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  close_ = new BarIconButton(QStringLiteral("xmark"), QString::fromUtf8(RecorderBarState::kCloseHelp), this);
  close_->setFixedWidth(kCloseWidth);
  connect(close_, &QAbstractButton::clicked, this, [this] { controller_.hideBar(); });
  row->addWidget(close_);
  row->addWidget(new BarDivider(this));
  const auto source = [this, row](PickMode mode) {
    auto* item = new BarItem({}, this);
    connect(item, &QAbstractButton::clicked, this, [this, mode] { controller_.beginPicking(mode); });
    row->addWidget(item);
    return item;
  };
  display_ = source(PickMode::display);
  window_ = source(PickMode::window);
  area_ = source(PickMode::area);
  row->addWidget(new BarDivider(this));

  camera_ = makeDevice(Permission::camera, true);
  row->addWidget(camera_);
  microphone_ = makeDevice(Permission::microphone, false);
  microphone_->setLevel(controller_.micLevelValue());
  row->addWidget(microphone_);
  audio_ = new BarItem({}, this);
  connect(audio_, &QAbstractButton::clicked, this, [this] {
    if (AppModel* model = controller_.model())
      model->recordingRoad().recordConfig.modify(
          [](RecordSettings& s) { s.capturesSystemAudio = !s.capturesSystemAudio; });
  });
  row->addWidget(audio_);
  row->addWidget(new BarDivider(this));
  settings_ = new BarItem({}, this);
  connect(settings_, &QAbstractButton::clicked, this, &IdleBar::settingsClicked);
  row->addWidget(settings_);
  if (std::shared_ptr<const BarTitles> titles = controller_.barTitles()) {
    for (BarItem* item : {display_, window_, area_, camera_->item(), microphone_->item(), audio_, settings_})
      item->setTitles(titles);
  }
}

QStringList IdleBar::firstTitles() {
  const RecorderBarState state = RecorderBarStates::state(RecorderBarInputs{});
  QStringList titles;
  for (const BarItemState* item : {&state.display, &state.window, &state.area, &state.camera.item,
                                   &state.microphone.item, &state.audio, &state.settings})
    titles.push_back(QString::fromStdString(item->title));
  return titles;
}

DeviceItem* IdleBar::makeDevice(Permission permission, bool camera) {
  AppModel* model = controller_.model();
  DeviceItemActions actions;
  actions.devices = [this, camera] { return camera ? controller_.cameras() : controller_.microphones(); };
  actions.selectedID = [model, camera]() -> std::optional<std::string> {
    if (!model) return std::nullopt;
    return camera ? model->recordingRoad().recordConfig->cameraDeviceID
                  : model->recordingRoad().recordConfig->microphoneDeviceID;
  };
  actions.select = [model, camera](const std::optional<std::string>& id) {
    if (!model) return;
    model->recordingRoad().recordConfig.modify(
        [&](RecordSettings& s) { (camera ? s.cameraDeviceID : s.microphoneDeviceID) = id; });
  };
  actions.toggle = [model, camera] {
    if (!model) return;
    model->recordingRoad().recordConfig.modify([&](RecordSettings& s) {
      bool& flag = camera ? s.capturesCamera : s.capturesMicrophone;
      flag = !flag;
    });
  };
  actions.status = [model, permission] {
    return model ? DeviceItems::statusOf(*model->permissionStatus, permission) : std::nullopt;
  };
  actions.request = [this, permission](std::function<void()> answered) {
    controller_.requestPermission(permission, std::move(answered));
  };
  actions.openSettings = [this, permission] { controller_.openSettings(permission); };
  return new DeviceItem(std::move(actions), this);
}

void IdleBar::setState(const RecorderBarState& state) {
  prepareSymbols(state);
  display_->setState(state.display);
  window_->setState(state.window);
  area_->setState(state.area);
  audio_->setState(state.audio);
  settings_->setState(state.settings);
  camera_->setState(state.camera);
  microphone_->setState(state.microphone);
  // Captions and meters changed inside the row: its size is taken afresh.
  for (QWidget* child : findChildren<QWidget*>()) {
    if (child->layout()) child->layout()->invalidate();
  }
  layout()->invalidate();
  layout()->activate();
  updateGeometry();
}

void IdleBar::prepareSymbols(const RecorderBarState& state) {
  if (prepared_) return;
  prepared_ = true;
  // As each part paints its symbol when nothing is hovered.
  std::vector<Symbols::Look> looks;
  looks.push_back(
      {QStringLiteral("xmark"), Symbols::boxFor(BarIconButton::kSymbolPoints), Theme::textTertiary});
  for (const BarItemState* item : {&state.display, &state.window, &state.area, &state.camera.item,
                                   &state.microphone.item, &state.audio, &state.settings}) {
    looks.push_back({QString::fromStdString(item->icon), Symbols::boxFor(BarItem::kSymbolPoints),
                     BarItem::foreground(*item)});
  }
  looks.push_back(
      {QStringLiteral("chevron.down"), Symbols::boxFor(DeviceItem::kChevronPoints), Theme::textSecondary});
  preparing_ = Symbols::prepare(std::move(looks), devicePixelRatioF());
}

void IdleBar::setLevel(double level) { microphone_->setLevel(level); }

}  // namespace vx
