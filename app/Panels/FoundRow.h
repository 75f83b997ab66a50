#pragma once
// One row of the privacy panel's Found list: the item's symbol, label and first time as one
// selecting button, and its cover switch. A row is shown again in place with another item's
// values, so that an edit of a long list changes only the rows whose values changed; its pieces
// are placed by the row itself at a fixed height, and it asks for no width of its texts (the label
// takes what is left and elides), so that a new text never lays the list out again.

#include <QWidget>
#include <functional>
#include <optional>

#include "app/Panels/AutoRedactPanelState.h"

class QLabel;

namespace vx {

class ElidedLabel;
class MiniSwitch;
class SelectableRow;

class FoundRow : public QWidget {
 public:
  using Action = std::function<void(const AutoRedactPanelState::Row&)>;

  // `select` follows a click on the row, `cover` a click on its switch; both get the row shown then.
  FoundRow(Action select, Action cover, QWidget* parent = nullptr);

  void show(const AutoRedactPanelState::Row& row, bool selected);

  SelectableRow* button() const { return button_; }
  ElidedLabel* label() const { return label_; }
  ElidedLabel* time() const { return time_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  void measure();

  Action select_;
  Action cover_;
  std::optional<AutoRedactPanelState::Row> shown_;
  SelectableRow* button_ = nullptr;
  QLabel* symbol_ = nullptr;
  ElidedLabel* label_ = nullptr;
  ElidedLabel* time_ = nullptr;
  MiniSwitch* switch_ = nullptr;
  // Measured once: the inspector's layout asks for it often.
  QSize hint_;
  int timeWidth_ = 0;
  QString timeFont_;
};

}  // namespace vx
