#include "app/DesignSystem/SheetStack.h"

#include <QDialog>

#include "app/DesignSystem/AlertBox.h"

namespace vx::SheetStack {

std::vector<QDialog*> openSheets(QWidget* window) {
  std::vector<QDialog*> sheets;
  if (!window) return sheets;
  QWidget* top = window->window();
  for (QDialog* dialog : top->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<AlertBox*>(dialog) || !dialog->isVisible()) continue;
    if (dialog->windowModality() != Qt::WindowModal) continue;
    sheets.push_back(dialog);
  }
  return sheets;
}

Placement placementOf(const Alert& alert) {
  if (alert.buttons.size() > 1) return Placement::replacing;
  if (alert.style == Alert::Style::informational) return Placement::afterSheet;
  return Placement::over;
}

}  // namespace vx::SheetStack
