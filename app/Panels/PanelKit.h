#pragma once
// Small builders the feature panels share: texts from the view states, styled buttons, rows.

#include <QHBoxLayout>
#include <QString>
#include <string>
#include <string_view>

#include "app/DesignSystem/StyledButton.h"

namespace vx::PanelKit {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline QString qs(const std::string& s) { return QString::fromStdString(s); }

inline StyledButton* button(std::string_view text, ButtonStyle style, QWidget* parent = nullptr) {
  return new StyledButton(qs(text), std::move(style), parent);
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

}  // namespace vx::PanelKit
