#pragma once
// Wrapped texts that a layout gave less height than they need at the width it gave them: what a
// person sees as a last line cut off.

#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

namespace vx::testing {

inline std::vector<std::string> clippedTexts(const QWidget& root) {
  std::vector<std::string> clipped;
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    if (!label->wordWrap() || label->text().isEmpty() || !label->isVisibleTo(&root)) continue;
    const int needs = label->heightForWidth(label->width());
    if (label->height() < needs)
      clipped.push_back(label->text().toStdString() + " (" + std::to_string(label->height()) + " of " +
                        std::to_string(needs) + " px)");
  }
  return clipped;
}

}  // namespace vx::testing
