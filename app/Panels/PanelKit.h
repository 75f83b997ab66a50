#pragma once
// Small builders the feature panels share: texts from the view states, styled buttons, rows.

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <algorithm>
#include <string>
#include <string_view>

#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"

namespace vx::PanelKit {

inline StyledButton* button(std::string_view text, ButtonStyle style, QWidget* parent = nullptr) {
  return new StyledButton(qtText(text), std::move(style), parent);
}

// A row without margins, `spacing` apart.
inline QHBoxLayout* row(int spacing) {
  auto* r = new QHBoxLayout;
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(spacing);
  return r;
}

// A widget holding `layout`.
inline QWidget* holder(QLayout* layout) {
  auto* w = new QWidget;
  w->setLayout(layout);
  return w;
}

// A text field on the canvas colour, in the theme's text colours.
inline void darkField(QWidget* field) {
  QPalette colours = field->palette();
  colours.setColor(QPalette::Base, Theme::canvas);
  colours.setColor(QPalette::Text, Theme::text);
  colours.setColor(QPalette::PlaceholderText, Theme::textTertiary);
  colours.setColor(QPalette::Highlight, Theme::accent);
  field->setPalette(colours);
  // A style sheet that draws the border draws the background too, from itself, not the palette.
  field->setStyleSheet(QStringLiteral("QLineEdit { background: %2; color: %3; border: 1px solid %1; "
                                      "border-radius: 5px; padding: 3px 6px; }")
                           .arg(Theme::stroke.name(QColor::HexArgb), Theme::canvas.name(QColor::HexArgb),
                                Theme::text.name(QColor::HexArgb)));
}

// A wrapping label keeps the height its text needs at `width`, so no layout cuts its last line.
// An empty label has no height for a width (Qt answers -1): it holds none.
inline void holdWrappedHeight(QLabel* label, int width) {
  label->setMinimumHeight(std::max(0, label->heightForWidth(width)));
}

}  // namespace vx::PanelKit
