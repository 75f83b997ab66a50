#pragma once
// A text button of the recorder bar's strips ("Cancel", "Delete", "Keep"): the title in 12 pt
// semibold on a rounded fill of the tint (white text), or of white at 10 % without one.

#include <QColor>
#include <QPushButton>
#include <optional>

namespace vx {

class BarTextButton final : public QPushButton {
 public:
  static constexpr int kHeight = 30;
  static constexpr int kInset = 12;
  static constexpr double kRadius = 8;

  BarTextButton(const QString& title, std::optional<QColor> tint, QWidget* parent = nullptr);

  const std::optional<QColor>& tint() const { return tint_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> tint_;
};

}  // namespace vx
