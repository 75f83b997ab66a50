#pragma once
// The row of aspect-lock chips and "Fill screen" on an area overlay.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/Recorder/AspectBarState.h"

namespace vx {

class AspectBar final : public QWidget {
  Q_OBJECT

 public:
  explicit AspectBar(QWidget* parent = nullptr);

  void setLock(AspectLock lock);
  // A chip was clicked.
  std::function<void(AspectLock)> onChoose;
  std::function<void()> onFillScreen;

  QSize sizeHint() const override;
  void centreOn(QPointF centre);
  // Where each chip and the fill button lie, for clicks and tests.
  std::vector<QRectF> chipRects() const;
  QRectF fillRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::vector<AspectChip> chips_;
};

class SizeReadout final : public QWidget {
  Q_OBJECT

 public:
  explicit SizeReadout(QWidget* parent = nullptr);
  void setText(const SizeReadoutText& text);
  const SizeReadoutText& text() const { return text_; }
  QSize sizeHint() const override;
  void centreOn(QPointF centre);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SizeReadoutText text_;
};

}  // namespace vx
