#pragma once
// One alert as the shell asks it: texts, buttons in order, and which answers the keys give. Texts
// are shown as the characters they hold, never as markup.

#include <QString>
#include <vector>

namespace vx {

struct Alert {
  enum class Style { warning, informational };

  Style style = Style::warning;
  // The alert's message text, in bold.
  QString title;
  // The informative text under it; empty for none.
  QString message;
  // In order, the first on the right as the default.
  std::vector<QString> buttons;
  // The answer Return gives.
  int defaultButton = 0;
  // The answer Escape (or closing the alert) gives; -1: the last button.
  int escapeButton = -1;
  // The button drawn as destructive; -1: none.
  int destructiveButton = -1;

  int escapeAnswer() const { return escapeButton >= 0 ? escapeButton : static_cast<int>(buttons.size()) - 1; }
  bool operator==(const Alert&) const = default;
};

}  // namespace vx
