#pragma once
// A warning-tinted notice: a symbol, one sentence that wraps as far as it needs, and an optional
// action button. The recovery banner shares its frame in its own tint (paintNoticeFrame).

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPainter;

namespace vx {

class StyledButton;

// The notice banners' background: a continuous-corner rectangle filled with `tint` at 0.1,
// bordered inside its edge in `tint` at 0.24.
void paintNoticeFrame(QPainter& painter, const QRectF& rect, const QColor& tint);

class HintBanner : public QWidget {
 public:
  // The button exists only when both `actionTitle` and `action` are given. The texts are shown as
  // they are (never as markup).
  HintBanner(const QString& icon, const QString& text, std::optional<QString> actionTitle = std::nullopt,
             std::function<void()> action = {}, QWidget* parent = nullptr);

  static constexpr int kPadding = 12;
  static constexpr int kSpacing = 12;
  static constexpr double kRadius = 8;
  static constexpr double kSymbolPoints = 13;
  static constexpr double kTextPoints = 11;
  static constexpr double kFillOpacity = 0.1;
  static constexpr double kBorderOpacity = 0.24;

  QLabel* textLabel() const { return text_; }
  StyledButton* actionButton() const { return button_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  QWidget* symbol_;
  QLabel* text_;
  StyledButton* button_ = nullptr;
};

}  // namespace vx
