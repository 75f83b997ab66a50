#include "app/Panels/SpeedUpTypingPanel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/Model/InspectorLayout.h"
#include "app/Panels/PanelKit.h"
#include "app/Panels/SpeedUpTypingState.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/TypingSpeedUp.h"

namespace vx {

SpeedUpTypingPanel::SpeedUpTypingPanel(OpenDocument& document, QWidget* parent)
    : QWidget(parent),
      document_(document),
      factor_(std::make_shared<double>(SpeedUpTypingState::kDefaultFactor)) {
  auto* outer = InspectorLayout::panelStack(this);
  QVBoxLayout* column = nullptr;
  QWidget* content = InspectorLayout::contentColumn(8, &column);
  count_ = InspectorLayout::caption({}, 11, Theme::textSecondary, false);
  column->addWidget(count_);
  Binding<double> chosen = Binding<double>::to(factor_);
  chosen.set = [this, set = chosen.set](const double& v) {
    set(v);
    sync();
  };
  choice_ = SegmentedChoice::make(InspectorLayout::choices(SpeedUpTypingState::factorOptions()), chosen);
  column->addWidget(choice_);
  button_ = PanelKit::button("", SecondaryButtonStyle{true});
  connect(button_, &QAbstractButton::clicked, this,
          [this] { SpeedUpTypingState::speedUp(document_, *factor_); });
  column->addWidget(button_);
  empty_ = InspectorLayout::caption({}, 11, Theme::textSecondary);
  column->addWidget(empty_);
  outer->addWidget(new Panel(content, QStringLiteral("Speed up typing")));
  project_ = document.project.subscribe([this](const auto&) { sync(); });
  sync();
}

void SpeedUpTypingPanel::sync() {
  const auto& project = document_.project.get();
  const auto view = SpeedUpTypingState::make(project);
  const bool any = !view.stretches.empty();
  count_->setVisible(any);
  choice_->setVisible(any);
  button_->setVisible(any);
  empty_->setVisible(!any);
  empty_->setText(qtText(view.emptyText));
  count_->setText(qtText(view.countText));
  choice_->sync();
  if (any)
    button_->setText(
        qtText(SpeedUpTypingState::buttonText(SpeedUpTypingState::saving(*project, *factor_))));
}

}  // namespace vx
