#pragma once
// The tray icon where a tray host runs (the desktop's notification area): its menu and symbol follow
// the capture state. Without a tray host the recorder bar is the way in.

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "app/Shell/TrayMenu.h"
#include "appmodel/Observable.h"
#include "platform/dispatch/SerialQueue.h"

class QMenu;
class QSystemTrayIcon;

namespace vx {

class RecordingRoad;

class TrayIcon final : public QObject {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> newRecording{};
    std::function<void()> openProjects{};
    std::function<void()> quit{};
  };

  static constexpr std::string_view kDiscardQueueLabel = "com.vexmara.tray.discard";

  TrayIcon(RecordingRoad& road, Actions actions, QObject* parent = nullptr);
  ~TrayIcon() override;

  QMenu* menu() const { return menu_.get(); }
  QSystemTrayIcon* icon() const { return icon_; }
  // Rebuilds the menu and the symbol from the recording road now.
  void refresh();

 private:
  void run(TrayMenu::Action action);
  void discard();

  RecordingRoad& road_;
  Actions actions_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icon_ = nullptr;
  QString shownSymbol_;
  std::vector<Subscription> subscriptions_;
  // "Discard" waits for the engine to end the recording and delete its folder; the menu and the
  // windows stay responsive meanwhile. Last, so that it has ended before the rest goes.
  SerialQueue discards_{std::string(kDiscardQueueLabel), QueuePriority::userInitiated};
};

}  // namespace vx
