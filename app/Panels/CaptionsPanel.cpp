#include "app/Panels/CaptionsPanel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Model/FiniteValue.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "app/Panels/CaptionsPanelState.h"
#include "app/Panels/PanelKit.h"
#include "app/Panels/SubtitleSavePanel.h"
#include "appmodel/AppModel.h"

namespace vx {

namespace {


// A binding over one field of the captions track: unchanged values make no edit.
template <class T>
Binding<T> captionField(AppModel& model, T CaptionTrack::*field) {
  return {[&model, field] {
            const auto& p = model.project.get();
            return p ? p->captions.*field : CaptionTrack{}.*field;
          },
          [&model, field](const T& v) {
            if (!FiniteValue::holds(v)) return;
            CaptionsPanelState::changeTrack(model, "Change Captions", [&](CaptionTrack& c) { c.*field = v; });
          }};
}

}  // namespace

CaptionsPanel::CaptionsPanel(AppModel& model, ColorPicker& colours, SubtitleSavePanel& savePanel,
                             QWidget* parent)
    : QWidget(parent), model_(model), savePanel_(savePanel) {
  namespace S = CaptionsPanelState;
  QVBoxLayout* outer = InspectorLayout::panelStack(this);
  QVBoxLayout* column = nullptr;
  QWidget* content = InspectorLayout::contentColumn(12, &column);
  const ContinuousEditing gestures = continuousEditing(model);

  transcript_ = PanelKit::button("", SecondaryButtonStyle{true});
  connect(transcript_, &QAbstractButton::clicked, this, [this] { model_.captionsFromTranscript(); });
  column->addWidget(transcript_);
  narration_ = PanelKit::button(S::kRebuildFromNarration, SecondaryButtonStyle{true});
  connect(narration_, &QAbstractButton::clicked, this, [this] { S::rebuildFromNarration(model_); });
  column->addWidget(narration_);

  show_ = new Toggle2(QStringLiteral("Show captions"), std::nullopt,
                      captionField(model, &CaptionTrack::isEnabled));
  column->addWidget(show_);
  const auto menu = [&](auto options, auto binding) {
    auto* m = FieldMenu::make(InspectorLayout::choices(options), std::move(binding));
    m->setFixedWidth(130);
    syncs_.push_back([m] { m->update(); });
    return m;
  };
  column->addWidget(new InspectorRow(
      QStringLiteral("Style"), menu(enumOptions<CaptionStyle>(), captionField(model, &CaptionTrack::style))));
  column->addWidget(new InspectorRow(
      QStringLiteral("Font"), menu(enumOptions<CaptionFont>(), captionField(model, &CaptionTrack::font))));
  auto* reveal = SegmentedChoice::make(InspectorLayout::choices(enumOptions<CaptionReveal>()),
                                       captionField(model, &CaptionTrack::reveal));
  syncs_.push_back([reveal] { reveal->sync(); });
  column->addWidget(reveal);
  column->addWidget(
      new InspectorRow(QStringLiteral("Animation"),
                       menu(enumOptions<CaptionAnimation>(), captionField(model, &CaptionTrack::animation))));
  size_ = new LabeledSlider(
      QStringLiteral("Size"), captionField(model, &CaptionTrack::fontSize), S::kSizeMin, S::kSizeMax,
      [](double v) { return qtText(S::sizeText(v)); }, gestures);
  syncs_.push_back([s = size_] { s->sync(); });
  column->addWidget(size_);
  auto* position = new LabeledSlider(
      QStringLiteral("Position"),
      {[&model] {
         const auto& p = model.project.get();
         return p ? p->captions.position.y : CaptionTrack{}.position.y;
       },
       [&model](const double& y) {
         if (!std::isfinite(y)) return;
         S::changeTrack(model, "Change Captions", [y](CaptionTrack& c) { c.position.y = y; });
       }},
      S::kPositionMin, S::kPositionMax, [](double v) { return qtText(S::positionText(v)); }, gestures);
  syncs_.push_back([position] { position->sync(); });
  column->addWidget(position);

  const auto well = [&](RGBAColor CaptionTrack::*field) {
    auto* w =
        new ColorWell({[&model, field] {
                         const auto& p = model.project.get();
                         return qColor(p ? p->captions.*field : CaptionTrack{}.*field);
                       },
                       [&model, field](const QColor& c) {
                         const RGBAColor colour = rgbaColor(c);
                         if (!FiniteValue::holds(colour)) return;
                         S::changeTrack(model, "Caption Colour", [&](CaptionTrack& c) { c.*field = colour; });
                       }},
                      false, colours);
    syncs_.push_back([w] { w->sync(); });
    return w;
  };
  column->addWidget(new InspectorRow(QStringLiteral("Colour"), well(&CaptionTrack::color)));
  highlightRow_ = new InspectorRow(QStringLiteral("Highlight"), well(&CaptionTrack::highlightColor));
  column->addWidget(highlightRow_);
  background_ = new Toggle2(QStringLiteral("Background"), std::nullopt,
                            {[&model] {
                               const auto& p = model.project.get();
                               return (p ? p->captions : CaptionTrack{}).backgroundColor.has_value();
                             },
                             [&model](const bool& on) { S::setBackground(model, on); }});
  column->addWidget(background_);

  auto* foot = PanelKit::row(8);
  footer_ = InspectorLayout::caption({}, 10, Theme::textTertiary, false);
  foot->addWidget(footer_);
  foot->addStretch(1);
  export_ = PanelKit::button(S::kExport, GhostButtonStyle{});
  export_->setToolTip(qtText(S::kExportHelp));
  connect(export_, &QAbstractButton::clicked, this, [this] { exportSRT(); });
  foot->addWidget(export_);
  column->addWidget(PanelKit::holder(foot));

  outer->addWidget(new Panel(content, QStringLiteral("Captions")));
  project_ = model.project.subscribe([this](const auto&) { sync(); });
  sync();
}

void CaptionsPanel::sync() {
  const auto view = CaptionsPanelState::make(model_.project.get());
  transcript_->setVisible(view.showsTranscriptButton);
  transcript_->setText(qtText(view.transcriptButton));
  narration_->setVisible(view.showsNarrationButton);
  show_->sync();
  show_->setEnabled(view.showEnabled);
  background_->sync();
  highlightRow_->setVisible(view.showsHighlight);
  footer_->setText(qtText(view.footer));
  export_->setEnabled(view.canExport);
  for (auto& s : syncs_) s();
}

void CaptionsPanel::exportSRT() {
  const auto chosen =
      savePanel_.choose(window(), qtText(CaptionsPanelState::proposedFileName(model_.project.get())));
  if (!chosen) return;
  model_.exportSubtitles(*chosen);
}

}  // namespace vx
