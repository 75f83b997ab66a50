#include "app/Inspectors/ClipInspector.h"

#include "app/DesignSystem/EmptyStateView.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Inspectors/ClipInspectorState.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "appmodel/OpenDocument.h"

namespace vx {

ClipInspector::ClipInspector(OpenDocument& document, EditorPreview& preview, UUID clipID, QWidget* parent)
    : QWidget(parent), document_(document), preview_(preview), clipID_(clipID) {
  using namespace InspectorLayout;
  namespace S = ClipInspectorState;
  auto* pages = new QVBoxLayout(this);
  pages->setContentsMargins(0, 0, 0, 0);
  pages->setSpacing(0);

  panels_ = new QWidget;
  QVBoxLayout* stack = panelStack(panels_);

  QVBoxLayout* clip = nullptr;
  QWidget* clipContent = contentColumn(12, &clip);
  range_ = plainLabel(QString(), Theme::monoFont(11, QFont::Normal), Theme::text);
  clip->addWidget(new InspectorRow(QStringLiteral("Range"), range_));
  length_ = plainLabel(QString(), Theme::monoFont(11, QFont::Normal), Theme::textSecondary);
  clip->addWidget(new InspectorRow(QStringLiteral("Length"), length_));
  clip->addWidget(divider());
  rows_.emplace(continuousEditing(document), 0);
  for (QWidget* row : rows_->make(ClipEdits::clipRows(document, clipID))) clip->addWidget(row);
  mute_ = rows_->toggle(S::kMute);
  done_ = new StyledButton(QStringLiteral("Done"), GhostButtonStyle{});
  connect(done_, &QAbstractButton::clicked, this, [this] { ClipEdits::done(document_); });
  stack->addWidget(new Panel(clipContent, QStringLiteral("Clip"), done_));

  QVBoxLayout* speed = nullptr;
  QWidget* speedContent = contentColumn(12, &speed);
  for (QWidget* row : rows_->make(ClipEdits::speedRows(document, clipID))) speed->addWidget(row);
  rate_ = rows_->slider(S::kRate);
  auto* presetRow = new QHBoxLayout;
  presetRow->setSpacing(4);
  for (double preset : S::kSpeedPresets) {
    auto* button = new StyledButton(qtText(S::presetTitle(preset)), SecondaryButtonStyle{true});
    connect(button, &QAbstractButton::clicked, this,
            [this, preset] { ClipEdits::rate(document_, clipID_).set(preset); });
    presetRow->addWidget(button, 1, Qt::AlignVCenter);
    presets_.push_back(button);
  }
  speed->addLayout(presetRow);
  speed->addWidget(
      caption(QStringLiteral("Audio under this clip is retimed to match, with the pitch preserved."), 10,
              Theme::textTertiary));
  stack->addWidget(new Panel(speedContent, QStringLiteral("Speed")));

  QVBoxLayout* trim = nullptr;
  QWidget* trimContent = contentColumn(8, &trim);
  headroom_ = caption(QString(), 11, Theme::textSecondary, false);
  trim->addWidget(headroom_);
  trim->addWidget(caption(
      QStringLiteral(
          "Drag either end of the clip in the timeline. Dragging back out restores what you trimmed."),
      10, Theme::textTertiary));
  split_ = new StyledButton(QStringLiteral("Split at playhead"), SecondaryButtonStyle{true});
  connect(split_, &QAbstractButton::clicked, this,
          [this] { ClipEdits::splitAtPlayhead(document_, preview_); });
  trim->addWidget(split_);
  delete_ = new StyledButton(QStringLiteral("Delete this clip"), SecondaryButtonStyle{true});
  delete_->setSymbol(QStringLiteral("trash"));
  connect(delete_, &QAbstractButton::clicked, this, [this] {
    const auto view = ClipInspectorState::make(document_.project.get(), clipID_);
    if (view.clip) ClipEdits::deleteClip(document_, *view.clip);
  });
  trim->addWidget(delete_);
  stack->addWidget(new Panel(trimContent, QStringLiteral("Trim")));
  pages->addWidget(panels_);

  empty_ = new EmptyStateView(QStringLiteral("rectangle.dashed"), QString::fromUtf8(S::kMissingTitle),
                              QString::fromUtf8(S::kMissingMessage));
  pages->addWidget(empty_, 0, Qt::AlignTop);
  pages->addStretch();

  subscription_ = document.project.subscribe([this](const auto&) { sync(); });
  sync();
}

bool ClipInspector::showsEmptyState() const { return !empty_->isHidden(); }

void ClipInspector::sync() {
  const auto view = ClipInspectorState::make(document_.project.get(), clipID_);
  panels_->setVisible(view.clip.has_value());
  empty_->setVisible(!view.clip);
  if (!view.clip) return;
  range_->setText(qtText(view.range));
  length_->setText(qtText(view.length));
  headroom_->setText(qtText(view.headroom));
  rows_->sync();
}

}  // namespace vx
