#pragma once
// The recorder bar's standard control: a symbol over a short caption, at least 54 × 44 pt, with
// the active, dimmed, tinted and hovered looks of BarItemState.

#include <QAbstractButton>
#include <memory>
#include <optional>

#include "app/DesignSystem/AnimatedValue.h"
#include "app/Recorder/BarItemState.h"

namespace vx {

class BarTitles;

class BarItem : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kMinimumWidth = 54;
  static constexpr double kHeight = 44;
  static constexpr double kSideInset = 2;
  static constexpr double kRadius = 10;
  static constexpr double kSymbolPoints = 15;
  static constexpr double kSymbolBox = 18;
  static constexpr double kTitlePoints = 10;
  static constexpr double kSpacing = 3;

  explicit BarItem(BarItemState state, QWidget* parent = nullptr);

  void setState(const BarItemState& state);
  const BarItemState& state() const { return state_; }
  // Draws `outgoing` fading out under the item's own look as it comes in: `progress` runs from 0
  // (only `outgoing`) to 1 (only its own look). None, or 1, draws its own look alone.
  void setBlend(const std::optional<BarItemState>& outgoing, double progress);
  double blend() const { return outgoing_ ? blend_ : 1; }
  bool isHovering() const { return hovering_; }

  // Its captions measured and drawn from `titles` where they were laid out there.
  void setTitles(std::shared_ptr<const BarTitles> titles);
  static QFont titleFont();
  // The width a caption of `advance` is centred in.
  static double titleAreaWidth(double advance);

  static QColor foreground(const BarItemState& state);
  static QColor background(const BarItemState& state, bool hovering);

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void paintLook(QPainter& painter, const BarItemState& look, double opacity) const;

  BarItemState state_;
  bool hovering_ = false;
  std::optional<BarItemState> outgoing_;
  double blend_ = 1;
  std::shared_ptr<const BarTitles> titles_;
};

}  // namespace vx
