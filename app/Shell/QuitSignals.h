#pragma once
// SIGINT and SIGTERM end the application without questions: the handler only writes the signal to a
// pipe, and the event loop reads it and runs `onSignal`.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vx {

class QuitSignals final : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers for as long as this lives (one at a time).
  explicit QuitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~QuitSignals() override;

 private:
  std::function<void()> onSignal_;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vx
