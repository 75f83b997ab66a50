#pragma once
// The toolbar's save badge: a small dot and "Saving", "Not saved" or "Saved".

#include <QWidget>

class QLabel;

namespace vx {

class SaveIndicator : public QWidget {
 public:
  explicit SaveIndicator(QWidget* parent = nullptr);

  static constexpr int kDot = 5;
  static constexpr int kSpacing = 5;

  void show(bool isDirty, bool isUnsaved);
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_;
  QColor dot_;
};

}  // namespace vx
