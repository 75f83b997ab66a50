#pragma once
// The recorder bar's narrow icon-only button (its close button): a bold symbol in a 26 × 44 pt
// box, brighter under the pointer.

#include <QAbstractButton>

namespace vx {

class BarIconButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kWidth = 26;
  static constexpr double kHeight = 44;
  static constexpr double kSymbolPoints = 11;

  BarIconButton(const QString& icon, const QString& help, QWidget* parent = nullptr);

  bool isHovering() const { return hovering_; }
  QSize sizeHint() const override { return {static_cast<int>(kWidth), static_cast<int>(kHeight)}; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString icon_;
  bool hovering_ = false;
};

}  // namespace vx
