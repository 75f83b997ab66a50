#include "app/Inspectors/CursorInspector.h"

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Inspectors/BindingAdapters.h"
#include "app/Inspectors/CursorInspectorState.h"
#include "app/Inspectors/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "appmodel/AppModel.h"

namespace vx {

namespace {

constexpr int kCursorMenuWidth = 130;

}  // namespace

CursorInspector::CursorInspector(AppModel& model, ColorPicker& colours, QWidget* parent)
    : QWidget(parent), model_(model) {
  using namespace InspectorLayout;
  namespace S = CursorInspectorState;
  QVBoxLayout* stack = panelStack(this);
  const ContinuousEditing gestures = continuousEditing(model);

  const auto slider = [&](const char* label, Binding<double> value, double lo, double hi,
                          std::string (*format)(double)) {
    auto* s = new LabeledSlider(QString::fromUtf8(label), std::move(value), lo, hi,
                                InspectorLayout::readout(format), gestures);
    sliders_.push_back(s);
    return s;
  };
  const auto toggle = [&](const char* label, std::optional<QString> subtitle, Binding<bool> value) {
    auto* t = new Toggle2(QString::fromUtf8(label), std::move(subtitle), std::move(value));
    toggles_.push_back(t);
    return t;
  };
  const auto menu = [&](auto options, auto binding) {
    auto* m = FieldMenu::make(choices(options), std::move(binding));
    m->setFixedWidth(kCursorMenuWidth);
    menus_.push_back(m);
    return m;
  };

  QVBoxLayout* cursor = nullptr;
  QWidget* cursorContent = contentColumn(12, &cursor);
  cursor->addWidget(toggle("Show cursor", std::nullopt,
                           toBinding(FieldBindings::cursor(model, &CursorSettings::isVisible))));
  cursor->addWidget(new InspectorRow(
      QStringLiteral("Style"),
      menu(S::styleOptions(), toBinding(FieldBindings::cursor(model, &CursorSettings::style)))));
  cursor->addWidget(
      slider("Size", toBinding(FieldBindings::cursor(model, &CursorSettings::size)), 0.5, 3.0, S::sizeText));
  smoothing_ = slider("Smoothing", toBinding(CursorEdits::smoothing(model)), 0, 1, S::percentText);
  cursor->addWidget(smoothing_);
  cursor->addWidget(slider("Hide when idle",
                           toBinding(FieldBindings::cursor(model, &CursorSettings::idleHideAfter)), 0, 10,
                           S::idleText));
  cursor->addWidget(slider("Motion blur",
                           toBinding(FieldBindings::cursor(model, &CursorSettings::motionBlur)), 0, 1,
                           S::motionBlurText));
  cursor->addWidget(toggle("Loop the cursor",
                           QStringLiteral("End where it started, so a short clip loops cleanly"),
                           toBinding(FieldBindings::cursor(model, &CursorSettings::loops))));
  stack->addWidget(new Panel(cursorContent, QStringLiteral("Cursor")));

  QVBoxLayout* clicks = nullptr;
  QWidget* clicksContent = contentColumn(12, &clicks);
  clicks->addWidget(new InspectorRow(
      QStringLiteral("Effect"),
      menu(S::effectOptions(), toBinding(FieldBindings::cursor(model, &CursorSettings::clickEffect)))));
  clicks->addWidget(slider("Duration",
                           toBinding(FieldBindings::cursor(model, &CursorSettings::clickDuration)), 0.15, 1.5,
                           S::durationText));
  const auto colour = std::make_shared<const CustomBinding<RGBAColor>>(CursorEdits::clickColor(model));
  clickColour_ = new ColorWell(
      {[colour] { return qColor(colour->get()); }, [colour](const QColor& c) { colour->set(rgbaColor(c)); }},
      true, colours);
  auto* colourRow = new InspectorRow(QStringLiteral("Colour"), clickColour_);
  clicks->addWidget(colourRow);
  clickSound_ = toggle("Click sounds", QStringLiteral("A soft click with every click"),
                       toBinding(CursorEdits::clickSound(model)));
  clicks->addWidget(clickSound_);
  volume_ = slider("Volume", toBinding(CursorEdits::clickVolume(model)), 0, 1, S::percentText);
  clicks->addWidget(volume_);
  clicks_ = caption(QString(), 10, Theme::textTertiary, false);
  clicks->addWidget(clicks_);
  stack->addWidget(new Panel(clicksContent, QStringLiteral("Clicks")));

  subscription_ = model.project.subscribe([this](const auto&) { sync(); });
  sync();
}

void CursorInspector::sync() {
  const auto view = CursorInspectorState::make(model_.project.get());
  for (Toggle2* t : toggles_) t->sync();
  for (LabeledSlider* s : sliders_) s->sync();
  for (FieldMenu* m : menus_) m->update();
  clickColour_->sync();
  volume_->setVisible(view.showsVolume);
  clicks_->setText(QString::fromStdString(CursorInspectorState::clicksText(view.clicks)));
}

}  // namespace vx
