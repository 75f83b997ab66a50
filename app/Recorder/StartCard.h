#pragma once
// The card that names what will be recorded, with the start button.

#include <QWidget>
#include <functional>

#include "app/Recorder/PickerTexts.h"

namespace vx {

class StartCard final : public QWidget {
  Q_OBJECT

 public:
  // The card is never wider than its 260-point row plus its padding.
  static constexpr double kMaximumRowWidth = 260;
  static constexpr double kPadding = 16;

  explicit StartCard(QWidget* parent = nullptr);

  void setContent(const StartCardContent& content);
  const StartCardContent& content() const { return content_; }
  // Runs when the start button is clicked.
  std::function<void()> onStart;

  QSize sizeHint() const override;
  // Centres the card (at its size) on a point of its parent.
  void centreOn(QPointF centre);
  QRectF startButtonRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  StartCardContent content_;
  bool pressed_ = false;
};

}  // namespace vx
