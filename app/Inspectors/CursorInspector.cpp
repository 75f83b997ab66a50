#include "app/Inspectors/CursorInspector.h"

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Inspectors/BindingAdapters.h"
#include "app/Inspectors/CursorInspectorState.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

constexpr int kCursorMenuWidth = 130;

}  // namespace

CursorInspector::CursorInspector(AppModel& model, ColorPicker& colours, QWidget* parent)
    : QWidget(parent), model_(model) {
  using namespace InspectorLayout;
  namespace S = CursorInspectorState;
  QVBoxLayout* stack = panelStack(this);
  const ContinuousEditing gestures = continuousEditing(model.document());

  rows_.emplace(gestures, kCursorMenuWidth);
  QVBoxLayout* cursor = nullptr;
  QWidget* cursorContent = contentColumn(12, &cursor);
  for (QWidget* row : rows_->make(CursorEdits::cursorRows(model))) cursor->addWidget(row);
  stack->addWidget(new Panel(cursorContent, QStringLiteral("Cursor")));

  QVBoxLayout* clicks = nullptr;
  QWidget* clicksContent = contentColumn(12, &clicks);
  for (QWidget* row : rows_->make(CursorEdits::clickRows(model))) clicks->addWidget(row);
  const auto colour = std::make_shared<const CustomBinding<RGBAColor>>(CursorEdits::clickColor(model));
  clickColour_ = new ColorWell(
      {[colour] { return qColor(colour->get()); }, [colour](const QColor& c) { colour->set(rgbaColor(c)); }},
      true, colours);
  clicks->addWidget(new InspectorRow(QStringLiteral("Colour"), clickColour_));
  for (QWidget* row : rows_->make(CursorEdits::soundRows(model))) clicks->addWidget(row);
  smoothing_ = rows_->slider(S::kSmoothing);
  clickSound_ = rows_->toggle(S::kClickSounds);
  volume_ = rows_->slider(S::kVolume);
  clicks_ = caption(QString(), 10, Theme::textTertiary, false);
  clicks->addWidget(clicks_);
  stack->addWidget(new Panel(clicksContent, QStringLiteral("Clicks")));

  subscription_ = model.document().project.subscribe([this](const auto&) { sync(); });
  sync();
}

void CursorInspector::sync() {
  const auto view = CursorInspectorState::make(model_.document().project.get());
  rows_->sync();
  clickColour_->sync();
  volume_->setVisible(view.showsVolume);
  clicks_->setText(QString::fromStdString(CursorInspectorState::clicksText(view.clicks)));
}

}  // namespace vx
