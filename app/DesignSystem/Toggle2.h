#pragma once
// A full-width switch row: a label, an optional line of explanation under it, and a small switch
// at the trailing edge. Only the switch takes clicks.

#include <QAbstractButton>
#include <optional>

#include "app/DesignSystem/AnimatedValue.h"
#include "app/DesignSystem/Choice.h"

class QLabel;

namespace vx {

// The small switch itself: an accent track when on, a raised one when off.
class MiniSwitch : public QAbstractButton {
 public:
  explicit MiniSwitch(bool isOn, QWidget* parent = nullptr);

  static constexpr double kWidth = 26;
  static constexpr double kHeight = 15;
  static QColor track(bool isOn, bool enabled, const QColor& tint = Theme::accent);

  void setOn(bool isOn, bool animated);
  // The track's colour when on (the accent unless set).
  void setTint(const QColor& tint);
  bool isOn() const { return on_.isOn(); }
  // Where the knob stands, 0 (off) to 1 (on), while it moves.
  double position() const { return on_.progress(); }
  QSize sizeHint() const override { return {static_cast<int>(kWidth), static_cast<int>(kHeight)}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AnimatedFlag on_;
  QColor tint_ = Theme::accent;
};

class Toggle2 : public QWidget {
 public:
  Toggle2(const QString& label, std::optional<QString> subtitle, Binding<bool> isOn,
          QWidget* parent = nullptr);

  static constexpr int kSpacing = 8;
  static constexpr int kLineSpacing = 1;

  QLabel* label() const { return label_; }
  QLabel* subtitle() const { return subtitle_; }  // null without a subtitle
  MiniSwitch* toggle() const { return switch_; }
  // Shows a value changed elsewhere.
  void sync();

 private:
  Binding<bool> isOn_;
  QLabel* label_;
  QLabel* subtitle_ = nullptr;
  MiniSwitch* switch_;
};

}  // namespace vx
