#pragma once
// A small status badge: text, an optional symbol before it, all in its own tint on a capsule.
// It does not react to the pointer.

#include <QWidget>
#include <optional>

namespace vx {

class Chip : public QWidget {
 public:
  Chip(const QString& text, const QColor& tint, std::optional<QString> icon = std::nullopt,
       QWidget* parent = nullptr);

  static constexpr double kPadding = 7;
  static constexpr double kHeight = 18;
  static constexpr double kGap = 4;
  static constexpr double kSymbolPoints = 8.5;

  static QColor fill(const QColor& tint);
  static QColor border(const QColor& tint);

  const QString& text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor tint_;
  std::optional<QString> icon_;
};

}  // namespace vx
