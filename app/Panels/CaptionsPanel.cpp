#include "app/Panels/CaptionsPanel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Model/FiniteValue.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "app/Panels/CaptionsPanelState.h"
#include "app/Panels/PanelKit.h"
#include "app/Panels/SubtitleSavePanel.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"

namespace vx {

namespace {
constexpr int kMenuWidth = 130;
}

CaptionsPanel::CaptionsPanel(AppModel& model, ColorPicker& colours, SubtitleSavePanel& savePanel,
                             QWidget* parent)
    : QWidget(parent), model_(model), savePanel_(savePanel) {
  namespace S = CaptionsPanelState;
  QVBoxLayout* outer = InspectorLayout::panelStack(this);
  QVBoxLayout* column = nullptr;
  QWidget* content = InspectorLayout::contentColumn(12, &column);

  transcript_ = PanelKit::button("", SecondaryButtonStyle{true});
  connect(transcript_, &QAbstractButton::clicked, this, [this] { model_.captionsFromTranscript(); });
  column->addWidget(transcript_);
  narration_ = PanelKit::button(S::kRebuildFromNarration, SecondaryButtonStyle{true});
  connect(narration_, &QAbstractButton::clicked, this,
          [this] { S::rebuildFromNarration(model_.document()); });
  column->addWidget(narration_);

  rows_.emplace(continuousEditing(model.document()), kMenuWidth);
  for (QWidget* row : rows_->make(S::fontRows(model.document()))) column->addWidget(row);
  show_ = rows_->toggle(S::kShow);
  for (QWidget* row : rows_->make(S::motionRows(model.document()))) column->addWidget(row);
  size_ = rows_->slider(S::kSize);

  const auto well = [&](RGBAColor CaptionTrack::*field) {
    auto* w =
        new ColorWell({[&model, field] {
                         const auto& p = model.document().project.get();
                         return qColor(p ? p->captions.*field : CaptionTrack{}.*field);
                       },
                       [&model, field](const QColor& c) {
                         const RGBAColor colour = rgbaColor(c);
                         if (!FiniteValue::holds(colour)) return;
                         S::changeTrack(model.document(), "Caption Colour",
                                        [&](CaptionTrack& c) { c.*field = colour; });
                       }},
                      false, colours);
    syncs_.push_back([w] { w->sync(); });
    return w;
  };
  column->addWidget(new InspectorRow(QStringLiteral("Colour"), well(&CaptionTrack::color)));
  highlightRow_ = new InspectorRow(QStringLiteral("Highlight"), well(&CaptionTrack::highlightColor));
  column->addWidget(highlightRow_);
  column->addWidget(rows_->make(S::backgroundRow(model.document())));
  background_ = rows_->toggle(S::kBackground);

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
  project_ = model.document().project.subscribe([this](const auto&) { sync(); });
  sync();
}

void CaptionsPanel::sync() {
  const auto view = CaptionsPanelState::make(model_.document().project.get());
  transcript_->setVisible(view.showsTranscriptButton);
  transcript_->setText(qtText(view.transcriptButton));
  narration_->setVisible(view.showsNarrationButton);
  rows_->sync();
  show_->setEnabled(view.showEnabled);
  highlightRow_->setVisible(view.showsHighlight);
  footer_->setText(qtText(view.footer));
  export_->setEnabled(view.canExport);
  for (auto& s : syncs_) s();
}

void CaptionsPanel::exportSRT() {
  const auto chosen = savePanel_.choose(
      window(), qtText(CaptionsPanelState::proposedFileName(model_.document().project.get())));
  if (!chosen) return;
  model_.exporting().exportSubtitles(*chosen);
}

}  // namespace vx
