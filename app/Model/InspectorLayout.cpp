#include "app/Model/InspectorLayout.h"

#include <QPainter>

#include "app/DesignSystem/PlainText.h"

namespace vx::InspectorLayout {

namespace {
class StrokeLine : public QWidget {
 public:
  StrokeLine() {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::stroke);
  }
};
}  // namespace

QWidget* divider() { return new StrokeLine; }

QVBoxLayout* panelStack(QWidget* inspector) {
  auto* stack = new QVBoxLayout(inspector);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kPanelSpacing);
  return stack;
}

QWidget* contentColumn(int spacing, QVBoxLayout** layout) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  *layout = column;
  return content;
}

QLabel* caption(const QString& text, double points, const QColor& color, bool wraps) {
  QLabel* label = plainLabel(text, Theme::systemFont(points, QFont::Normal), color);
  label->setWordWrap(wraps);
  return label;
}

}  // namespace vx::InspectorLayout
