#include "app/Inspectors/CanvasScreenSection.h"

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/Inspectors/BindingAdapters.h"
#include "app/Inspectors/CanvasScreenState.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "appmodel/AppModel.h"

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

CanvasScreenSection::CanvasScreenSection(AppModel& model, ColorPicker& colours, QWidget* parent)
    : QWidget(parent), model_(model) {
  using namespace InspectorLayout;
  namespace S = CanvasScreenState;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  const ContinuousEditing gestures = continuousEditing(model);
  const auto slider = [&](const char* label, double ScreenStyle::*field, double hi,
                          std::string (*format)(double)) {
    auto* s = new LabeledSlider(
        QString::fromUtf8(label), toBinding(FieldBindings::screen(model, field)), 0, hi,
        [format](double v) { return qtText(format(v)); }, gestures);
    sliders_.push_back(s);
    column->addWidget(s);
    return s;
  };
  slider("Padding", &ScreenStyle::padding, 0.2, S::percentText);
  slider("Corners", &ScreenStyle::cornerRadius, 0.08, S::finePercentText);
  slider("Shadow", &ScreenStyle::shadowOpacity, 1, S::percentText);
  slider("Shadow size", &ScreenStyle::shadowRadius, 0.1, S::finePercentText);
  frame_ = FieldMenu::make(choices(S::frameOptions()),
                           toBinding(FieldBindings::screen(model, &ScreenStyle::frame)));
  frame_->setFixedWidth(kFrameMenuWidth);
  column->addWidget(new InspectorRow(QStringLiteral("Frame"), frame_));

  inset_ = slider("Inset", &ScreenStyle::inset, 0.06, S::insetText);
  insetColour_ = new ColorWell(screenColourBinding(S::insetColour(model)), true, colours);
  insetColourRow_ = new InspectorRow(QStringLiteral("Inset colour"), insetColour_);
  column->addWidget(insetColourRow_);

  auto* finishControls = new QWidget;
  auto* finishRow = new QHBoxLayout(finishControls);
  finishRow->setContentsMargins(0, 0, 0, 0);
  finishRow->setSpacing(6);
  finish_ = FieldMenu::make(choices(S::finishOptions()), toBinding(S::finish(model)));
  finish_->setFixedWidth(kFinishMenuWidth);
  finishRow->addWidget(finish_, 0, Qt::AlignVCenter);
  tint_ = new ColorWell(screenColourBinding(S::frameTint(model)), false, colours);
  finishRow->addWidget(tint_, 0, Qt::AlignVCenter);
  finishRow->addStretch();
  finishRow_ = new InspectorRow(QStringLiteral("Finish"), finishControls);
  column->addWidget(finishRow_);
  sync();
}

void CanvasScreenSection::sync() {
  const auto view = CanvasScreenState::make(model_.project.get());
  for (LabeledSlider* s : sliders_) s->sync();
  frame_->update();
  inset_->setVisible(view.showsInset);
  insetColourRow_->setVisible(view.showsInsetColour);
  insetColour_->sync();
  finishRow_->setVisible(view.showsFinish);
  finish_->update();
  tint_->setVisible(view.showsTintWell);
  tint_->sync();
}

}  // namespace vx
