#pragma once
// The recorder bar's idle row: the close button, the three sources (Display, Window, Area), the
// camera and microphone switches, system audio and the settings item, each set from the bar's
// state (RecorderBarState) and acting on the recorder controller and the record settings.

#include <QStringList>
#include <QWidget>
#include <thread>

#include "app/Recorder/RecorderBarState.h"

namespace vx {

class BarIconButton;
class BarItem;
class DeviceItem;
class RecorderController;

class IdleBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 2;
  static constexpr int kCloseWidth = 30;

  explicit IdleBar(RecorderController& controller, QWidget* parent = nullptr);

  // The captions of the row as a launch first shows it, to be laid out ahead (BarTitles).
  static QStringList firstTitles();

  void setState(const RecorderBarState& state);
  // The microphone meter's level.
  void setLevel(double level);

  BarIconButton* closeButton() const { return close_; }
  BarItem* displayItem() const { return display_; }
  BarItem* windowItem() const { return window_; }
  BarItem* areaItem() const { return area_; }
  DeviceItem* cameraItem() const { return camera_; }
  DeviceItem* microphoneItem() const { return microphone_; }
  BarItem* audioItem() const { return audio_; }
  BarItem* settingsItem() const { return settings_; }

 signals:
  // The settings item was clicked: the bar opens or closes its settings.
  void settingsClicked();

 private:
  DeviceItem* makeDevice(Permission permission, bool camera);
  // The first state's symbols are drawn on a thread while the bar is shown, for its first paint.
  void prepareSymbols(const RecorderBarState& state);

  RecorderController& controller_;
  BarIconButton* close_;
  BarItem *display_, *window_, *area_, *audio_, *settings_;
  DeviceItem *camera_, *microphone_;
  std::jthread preparing_;
  bool prepared_ = false;
};

}  // namespace vx
