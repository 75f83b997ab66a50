#pragma once
// The pieces every inspector widget is laid out from: the stack of panels, a panel's content
// column, the small caption texts, and the view states' options as the controls take them.

#include <QBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/DesignSystem/Choice.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/Theme.h"
#include "app/Model/LabeledOption.h"

namespace vx::InspectorLayout {

inline constexpr int kPanelSpacing = 16;

// A slider's readout from a view state's formatting function.
inline std::function<QString(double)> readout(std::string (*format)(double)) {
  return [format](double v) { return qtText(format(v)); };
}

template <class T>
std::vector<ChoiceOption<T>> choices(const std::vector<LabeledOption<T>>& options) {
  std::vector<ChoiceOption<T>> out;
  out.reserve(options.size());
  for (const auto& o : options) out.push_back({o.value, qtText(o.label)});
  return out;
}

// The inspector's own column of panels, 16 points apart. It has no alignment of its own: an
// aligned layout takes its size hint's height, too short for texts wrapped at a narrow width.
QVBoxLayout* panelStack(QWidget* inspector);
// A panel's content: a leading-aligned column `spacing` points apart; its layout is `*layout`.
QWidget* contentColumn(int spacing, QVBoxLayout** layout);
// A wrapping caption in the system font at `points`.
QLabel* caption(const QString& text, double points, const QColor& color, bool wraps = true);

// A full-width line of `Theme::stroke`, one point high.
QWidget* divider();

}  // namespace vx::InspectorLayout
