#pragma once
// A bright heading with an optional one-line hint beneath it.

#include <QWidget>
#include <optional>

class QLabel;

namespace vx {

class ElidedLabel;

class SectionHeader : public QWidget {
 public:
  explicit SectionHeader(const QString& title, std::optional<QString> hint = std::nullopt,
                         QWidget* parent = nullptr);

  static constexpr int kLineSpacing = 1;
  QLabel* titleLabel() const { return title_; }
  ElidedLabel* hintLabel() const { return hint_; }  // null without a hint

 private:
  QLabel* title_;
  ElidedLabel* hint_ = nullptr;
};

}  // namespace vx
