#pragma once
// A capture device's switch on the recorder bar: a BarItem that reflects the device's state and
// permission (a microphone's with its level meter), and a narrow menu beside it for choosing the
// device. A click switches the device when allowed, asks when never asked, and opens the desktop's
// settings when refused.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Recorder/DeviceItemState.h"

class QMenu;
class QToolButton;

namespace vx {

class BarItem;
class MicMeter;

struct DeviceItemActions {
  // Read each time the menu is built.
  std::function<std::vector<DeviceChoice>()> devices;
  std::function<std::optional<std::string>()> selectedID;
  std::function<void(const std::optional<std::string>&)> select;
  // Switches the device on or off.
  std::function<void()> toggle;
  // The permission's status as recorded now.
  std::function<std::optional<PermissionStatus>()> status;
  // Asks for the permission; `answered` runs on the main thread once it is answered and the
  // statuses are read again.
  std::function<void(std::function<void()> answered)> request;
  std::function<void()> openSettings;
};

class DeviceItem : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMenuWidth = 16;
  static constexpr double kChevronPoints = 8;

  explicit DeviceItem(DeviceItemActions actions, QWidget* parent = nullptr);

  void setState(const DeviceItemState& state);
  const DeviceItemState& state() const { return state_; }
  void setLevel(double level);

  BarItem* item() const { return item_; }
  QToolButton* menuButton() const { return menuButton_; }
  MicMeter* meter() const { return meter_; }
  // The menu as it would open now.
  QMenu* buildMenu(QWidget* parent) const;

  // The click, on the item's values as they are now.
  void handleTap();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeMeter();

  DeviceItemActions actions_;
  DeviceItemState state_;
  BarItem* item_;
  QToolButton* menuButton_;
  MicMeter* meter_;
};

}  // namespace vx
