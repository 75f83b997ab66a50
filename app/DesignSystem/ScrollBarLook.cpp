#include "app/DesignSystem/ScrollBarLook.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "app/DesignSystem/Theme.h"

namespace vx::ScrollBarLook {

void apply(QAbstractScrollArea* area) {
  if (!area) return;
  area->verticalScrollBar()->setStyleSheet(
      QStringLiteral(
          "QScrollBar:vertical { background: transparent; width: %2px; margin: 0; border: none; }"
          "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; margin: 2px; }"
          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
          .arg(Theme::strokeStrong.name(QColor::HexArgb))
          .arg(kWidth));
}

}  // namespace vx::ScrollBarLook
