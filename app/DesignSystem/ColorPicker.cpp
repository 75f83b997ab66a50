#include "app/DesignSystem/ColorPicker.h"

#include <QColorDialog>

namespace vx {

void DialogColorPicker::pick(QWidget* parent, const QColor& initial, bool withAlpha,
                             std::function<void(const QColor&)> reported) {
  auto* dialog = new QColorDialog(initial, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QColorDialog::ShowAlphaChannel, withAlpha);
  // The dialog belongs to `parent`, so it closes with it and reports nothing afterwards.
  QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog,
                   [reported = std::move(reported)](const QColor& colour) {
                     if (colour.isValid()) reported(colour);
                   });
  dialog->show();
}

}  // namespace vx
