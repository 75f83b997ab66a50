#include "app/Panels/MagicPanel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PrimaryButtonStyle.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Model/InspectorLayout.h"
#include "app/Panels/MagicPanelState.h"
#include "app/Panels/PanelKit.h"
#include "app/Panels/PanelSymbol.h"
#include "app/Panels/SpeedUpTypingPanel.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {


QColor magicTone(MagicPanelState::Tone tone) {
  switch (tone) {
    case MagicPanelState::Tone::secondary:
      return Theme::textSecondary;
    case MagicPanelState::Tone::tertiary:
      return Theme::textTertiary;
    case MagicPanelState::Tone::warning:
      return Theme::warning;
  }
  return Theme::textSecondary;
}

}  // namespace

MagicPanel::MagicPanel(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), settings_(std::make_shared<DirectorSettings>()) {
  namespace S = MagicPanelState;
  QVBoxLayout* stack = InspectorLayout::panelStack(this);

  QVBoxLayout* polish = nullptr;
  QWidget* polishContent = InspectorLayout::contentColumn(8, &polish);
  auto* header = PanelKit::row(8);
  header->addWidget(new PanelSymbol(QStringLiteral("checkmark.circle.fill"), 12, Theme::success));
  QLabel* applied = InspectorLayout::caption(qtText(S::kHeader), 12, Theme::text, false);
  applied->setFont(Theme::Typography::body());
  header->addWidget(applied);
  header->addStretch(1);
  polish->addWidget(PanelKit::holder(header));
  disclosure_ = PanelKit::button(S::kShowOptions, GhostButtonStyle{});
  disclosure_->setSymbol(QStringLiteral("chevron.down"));
  connect(disclosure_, &QAbstractButton::clicked, this, [this] { setShowsOptions(!showsOptions_); });
  auto* disclosureRow = PanelKit::row(0);
  disclosureRow->setContentsMargins(-8, 0, 0, 0);
  disclosureRow->addWidget(disclosure_);
  disclosureRow->addStretch(1);
  polish->addWidget(PanelKit::holder(disclosureRow));

  QVBoxLayout* options = nullptr;
  options_ = InspectorLayout::contentColumn(8, &options);
  for (const S::Switch& s : S::switches()) {
    auto field = s.field;
    auto* toggle =
        new Toggle2(qtText(s.label), s.subtitle ? std::optional<QString>(qtText(*s.subtitle)) : std::nullopt,
                    {[settings = settings_, field] { return (*settings).*field; },
                     [this, field](const bool& v) {
                       (*settings_).*field = v;
                       sync();
                     }});
    switches_.push_back(toggle);
    options->addWidget(toggle);
  }
  options->addSpacing(4);
  runAgain_ = PanelKit::button(S::kRunAgain, PrimaryButtonStyle{Theme::accent, true, 28});
  connect(runAgain_, &QAbstractButton::clicked, this, [this] { model_.runAutoPolish(*settings_); });
  options->addWidget(runAgain_);
  options->addWidget(InspectorLayout::caption(qtText(S::kRunNote), 10, Theme::textTertiary));
  options_->setVisible(false);
  polish->addWidget(options_);
  stack->addWidget(new Panel(polishContent, QStringLiteral("Auto Polish")));

  QWidget* lastRunContent = InspectorLayout::contentColumn(5, &lastRunColumn_);
  lastRun_ = new Panel(lastRunContent, QStringLiteral("Last run"));
  stack->addWidget(lastRun_);
  QWidget* healthContent = InspectorLayout::contentColumn(6, &healthColumn_);
  health_ = new Panel(healthContent, QStringLiteral("Recording health"));
  stack->addWidget(health_);
  typing_ = new SpeedUpTypingPanel(model.document());
  stack->addWidget(typing_);

  QVBoxLayout* silence = nullptr;
  QWidget* silenceContent = InspectorLayout::contentColumn(8, &silence);
  silenceText_ = InspectorLayout::caption({}, 11, Theme::textSecondary, false);
  silence->addWidget(silenceText_);
  removeSilence_ = PanelKit::button(S::kRemoveSilence, SecondaryButtonStyle{true});
  connect(removeSilence_, &QAbstractButton::clicked, this,
          [this] { MagicPanelState::removeSilence(model_.document()); });
  silence->addWidget(removeSilence_);
  silence_ = new Panel(silenceContent, QStringLiteral("Silence"));
  stack->addWidget(silence_);

  project_ = model.document().project.subscribe([this](const auto&) { sync(); });
  report_ = model.lastReport.subscribe([this](const auto&) { sync(); });
  sync();
}

void MagicPanel::setShowsOptions(bool shows) {
  showsOptions_ = shows;
  options_->setVisible(shows);
  disclosure_->setText(qtText(shows ? MagicPanelState::kHideOptions : MagicPanelState::kShowOptions));
  disclosure_->setSymbol(shows ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
}

void MagicPanel::sync() {
  namespace S = MagicPanelState;
  const auto view = S::make(model_.document().project.get(), model_.lastReport.get());
  for (std::size_t i = 0; i < switches_.size(); ++i) {
    switches_[i]->sync();
    switches_[i]->setEnabled(S::switchEnabled(S::switches()[i], *settings_));
  }
  for (QWidget* w : lastRunLines_) {
    w->hide();
    w->deleteLater();
  }
  lastRunLines_.clear();
  for (const std::string& line : view.lastRun) {
    auto* r = PanelKit::row(6);
    r->addWidget(new PanelSymbol(QStringLiteral("checkmark"), 9, Theme::success));
    r->addWidget(InspectorLayout::caption(qtText(line), 11, Theme::textSecondary), 1);
    QWidget* w = PanelKit::holder(r);
    lastRunColumn_->addWidget(w);
    lastRunLines_.push_back(w);
  }
  lastRun_->setVisible(view.showsLastRun);
  for (QWidget* w : healthLines_) {
    w->hide();
    w->deleteLater();
  }
  healthLines_.clear();
  for (const S::HealthRow& row : view.health) {
    QWidget* w = nullptr;
    if (row.clean) {
      auto* r = PanelKit::row(6);
      r->addWidget(new PanelSymbol(*row.clean ? QStringLiteral("checkmark.seal.fill")
                                              : QStringLiteral("exclamationmark.triangle.fill"),
                                   11, *row.clean ? Theme::success : Theme::warning));
      r->addWidget(InspectorLayout::caption(qtText(row.text), 11, magicTone(row.tone)), 1);
      w = PanelKit::holder(r);
    } else {
      w = InspectorLayout::caption(qtText(row.text), 10, magicTone(row.tone));
    }
    healthColumn_->addWidget(w);
    healthLines_.push_back(w);
  }
  health_->setVisible(view.showsHealth);
  silence_->setVisible(view.showsSilence);
  silenceText_->setText(qtText(view.silenceText));
}

}  // namespace vx
