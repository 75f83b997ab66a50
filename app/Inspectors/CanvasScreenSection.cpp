#include "app/Inspectors/CanvasScreenSection.h"

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/Inspectors/BindingAdapters.h"
#include "app/Inspectors/CanvasScreenState.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

constexpr int kFrameMenuWidth = 140;
constexpr int kFinishMenuWidth = 120;

Binding<QColor> screenColourBinding(CustomBinding<RGBAColor> custom) {
  auto shared = std::make_shared<const CustomBinding<RGBAColor>>(std::move(custom));
  return {[shared] { return qColor(shared->get()); },
          [shared](const QColor& c) { shared->set(rgbaColor(c)); }};
}

}  // namespace

CanvasScreenSection::CanvasScreenSection(OpenDocument& document, ColorPicker& colours, QWidget* parent)
    : QWidget(parent), document_(document) {
  using namespace InspectorLayout;
  namespace S = CanvasScreenState;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  rows_.emplace(continuousEditing(document), kFrameMenuWidth);
  for (QWidget* row : rows_->make(S::styleRows(document))) column->addWidget(row);
  for (QWidget* row : rows_->make(S::insetRows(document))) column->addWidget(row);
  inset_ = rows_->slider(S::kInset);
  insetColour_ = new ColorWell(screenColourBinding(S::insetColour(document)), true, colours);
  insetColourRow_ = new InspectorRow(QStringLiteral("Inset colour"), insetColour_);
  column->addWidget(insetColourRow_);

  auto* finishControls = new QWidget;
  auto* finishRow = new QHBoxLayout(finishControls);
  finishRow->setContentsMargins(0, 0, 0, 0);
  finishRow->setSpacing(6);
  finish_ = FieldMenu::make(choices(S::finishOptions()), toBinding(S::finish(document)));
  finish_->setFixedWidth(kFinishMenuWidth);
  finishRow->addWidget(finish_, 0, Qt::AlignVCenter);
  tint_ = new ColorWell(screenColourBinding(S::frameTint(document)), false, colours);
  finishRow->addWidget(tint_, 0, Qt::AlignVCenter);
  finishRow->addStretch();
  finishRow_ = new InspectorRow(QStringLiteral("Finish"), finishControls);
  column->addWidget(finishRow_);
  sync();
}

void CanvasScreenSection::sync() {
  const auto view = CanvasScreenState::make(document_.project.get());
  rows_->sync();
  inset_->setVisible(view.showsInset);
  insetColourRow_->setVisible(view.showsInsetColour);
  insetColour_->sync();
  finishRow_->setVisible(view.showsFinish);
  finish_->sync();
  tint_->setVisible(view.showsTintWell);
  tint_->sync();
}

}  // namespace vx
