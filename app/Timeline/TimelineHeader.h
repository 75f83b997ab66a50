#pragma once
// The timeline's header bar: its title, Split, "Add zoom" (a click adds a manual zoom, the menu
// the other kinds), and zoom out and in.

#include <QWidget>
#include <functional>

#include "app/Timeline/TimelineAction.h"

class QToolButton;

namespace vx {

class StyledButton;

class TimelineHeader final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kTitlePoints = 10;
  static constexpr double kTitleTracking = 0.8;
  static constexpr int kSpacing = 12;
  static constexpr int kHorizontalPadding = 16;
  static constexpr int kVerticalPadding = 6;

  // `act` carries out Split and the add-zoom entries; `zoom` gets +1 for in, −1 for out.
  TimelineHeader(std::function<void(const TimelineAction&)> act, std::function<void(int)> zoom,
                 QWidget* parent = nullptr);

  StyledButton* splitButton() const { return split_; }
  QToolButton* addZoomButton() const { return addZoom_; }
  StyledButton* zoomOutButton() const { return zoomOut_; }
  StyledButton* zoomInButton() const { return zoomIn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StyledButton* split_;
  QToolButton* addZoom_;
  StyledButton* zoomOut_;
  StyledButton* zoomIn_;
};

}  // namespace vx
