#pragma once
// One settings row of an inspector: a short label on the left, any control on the right, an
// optional tooltip over the whole row. It draws no background of its own.

#include <QWidget>
#include <optional>

namespace vx {

class ElidedLabel;

class InspectorRow : public QWidget {
 public:
  // The row takes ownership of `control`.
  InspectorRow(const QString& label, QWidget* control, std::optional<QString> help = std::nullopt,
               QWidget* parent = nullptr);

  static constexpr int kSpacing = 12;
  static constexpr int kMinimumLabelWidth = 62;
  static constexpr int kMinimumHeight = 22;

  ElidedLabel* label() const { return label_; }
  QWidget* control() const { return control_; }

 private:
  ElidedLabel* label_;
  QWidget* control_;
};

}  // namespace vx
