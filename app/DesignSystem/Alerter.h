#pragma once
// Where the shell's alerts are shown: the design system's alert boxes for people, a script in tests.

#include <functional>

#include "app/DesignSystem/Alert.h"
#include "app/DesignSystem/AlertBox.h"

class QWidget;

namespace vx {

class Alerter {
 public:
  virtual ~Alerter() = default;
  // Shows `alert`, modal to `window` when one is given, else to the application, and returns at
  // once; `done` runs exactly once on the main thread with the index of the button chosen.
  virtual void show(const Alert& alert, QWidget* window, std::function<void(int)> done) = 0;
};

// Alerts as the design system's alert boxes.
class MessageBoxAlerter final : public Alerter {
 public:
  void show(const Alert& alert, QWidget* window, std::function<void(int)> done) override;

  // The box of `alert`, not yet shown; its buttons carry their index in the property
  // "alertAnswer". Every text is plain text.
  static AlertBox* makeBox(const Alert& alert, QWidget* parent);
  // The box of `alert` as a sheet of `window`: modal to it, without a frame of its own, raised
  // from what lies under it by its fill and its edge.
  static AlertBox* makeSheet(const Alert& alert, QWidget* window);
  // The name of the symbol an alert of `style` shows.
  static QString symbolFor(Alert::Style style);
};

}  // namespace vx
