#pragma once
// Text that can come from a document, a file name, an error or an agent is always shown as the
// characters it holds: labels never read it as markup, tooltips escape it, menu items keep their
// ampersands.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace vx {

// A label that shows `text` literally, in `font` and `color`, on a transparent background.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
void setLabelColor(QLabel* label, const QColor& color);

// A tooltip that shows `text` literally (Qt would take text that looks like markup for markup);
// empty text stays empty, so no tooltip appears.
QString plainToolTip(const QString& text);

// A menu item's text that shows `text` literally (a single "&" would mark a shortcut letter).
QString plainMenuText(const QString& text);

}  // namespace vx
