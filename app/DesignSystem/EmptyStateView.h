#pragma once
// What a screen shows in place of content that does not exist yet: a symbol in a circle, a
// title, a message and an optional primary action.

#include <QWidget>

#include "app/DesignSystem/Theme.h"
#include <functional>
#include <optional>

class QLabel;

namespace vx {

class StyledButton;

class EmptyStateView : public QWidget {
 public:
  // The button exists only when both `actionTitle` and `action` are given. `actionTint` matches it
  // to another control of the same action (a recording's start is red everywhere).
  EmptyStateView(const QString& icon, const QString& title, const QString& message,
                 std::optional<QString> actionTitle = std::nullopt, std::function<void()> action = {},
                 QWidget* parent = nullptr, QColor actionTint = Theme::accent);

  static constexpr int kPadding = 24;
  static constexpr int kCircle = 56;
  static constexpr double kSymbolPoints = 26;
  static constexpr int kMessageWidth = 300;

  QLabel* titleLabel() const { return title_; }
  QLabel* messageLabel() const { return message_; }
  StyledButton* actionButton() const { return button_; }

 private:
  QLabel* title_;
  QLabel* message_;
  StyledButton* button_ = nullptr;
};

}  // namespace vx
