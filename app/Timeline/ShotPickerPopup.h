#pragma once
// The camera lane's layout popover: a pop-up frame 190 points wide under a shot block with the
// director's reason (when it gave one) and one row per scene layout, the shot's own in the accent.

#include <QFrame>
#include <functional>
#include <vector>

#include "app/Timeline/LaneMenus.h"

class QAbstractButton;

namespace vx {

class ShotPickerPopup final : public QFrame {
  Q_OBJECT

 public:
  ShotPickerPopup(ShotPicker picker, std::function<void(const TimelineAction&)> choose, QWidget* parent);

  const ShotPicker& picker() const { return picker_; }
  const std::vector<QAbstractButton*>& rows() const { return rows_; }

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  ShotPicker picker_;
  std::function<void(const TimelineAction&)> choose_;
  std::vector<QAbstractButton*> rows_;
};

}  // namespace vx
