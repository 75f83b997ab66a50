#pragma once
// The rounded card that holds one group of settings or content, with an optional heading.

#include <QWidget>
#include <optional>

namespace vx {

class SectionLabel;

class Panel : public QWidget {
 public:
  // The panel takes ownership of `content` and `accessory`. An accessory without a title is not
  // shown (and is deleted).
  explicit Panel(QWidget* content, std::optional<QString> title = std::nullopt, QWidget* accessory = nullptr,
                 QWidget* parent = nullptr);

  static constexpr int kPadding = 12;
  static constexpr int kSpacing = 12;
  static constexpr double kRadius = 10;

  SectionLabel* heading() const { return heading_; }
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SectionLabel* heading_ = nullptr;
  QWidget* content_;
};

}  // namespace vx
