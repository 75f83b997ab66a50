#pragma once
// The one-line grey heading of a panel, with an optional control at its right end.

#include <QWidget>

class QLabel;

namespace vx {

class SectionLabel : public QWidget {
 public:
  // The label takes ownership of `accessory`.
  explicit SectionLabel(const QString& text, QWidget* accessory = nullptr, QWidget* parent = nullptr);

  static constexpr int kSpacing = 8;
  QLabel* textLabel() const { return label_; }
  QWidget* accessory() const { return accessory_; }

 private:
  QLabel* label_;
  QWidget* accessory_;
};

}  // namespace vx
