#pragma once
// The picking's key monitor: an application event filter that hands every key press of our windows
// to a handler, with the key named by PickingKeys' code (from the X keycode) and whether Ctrl is
// held. A press the handler consumes goes no further.

#include <QObject>
#include <functional>
#include <optional>

namespace vx {

class KeyMonitor final : public QObject {
  Q_OBJECT

 public:
  // True when the press is consumed.
  using Handler = std::function<bool(std::optional<int> keyCode, bool commandHeld)>;

  // Watches the whole application while it lives.
  explicit KeyMonitor(Handler handler, QObject* parent = nullptr);
  ~KeyMonitor() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Handler handler_;
};

}  // namespace vx
