#include "app/Panels/AutoRedactPanel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>

#include "app/DesignSystem/ElidedLabel.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PrimaryButtonStyle.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/SelectableRow.h"
#include "app/Panels/FoundRow.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/SensitiveScanJob.h"

namespace vx {

using namespace InspectorLayout;

namespace {

// The Found list's rows sit in blocks of this many: Qt walks the later siblings of every widget
// it repaints, so 500 rows side by side made each row's repaint walk hundreds of them.
constexpr std::size_t kRowsPerBlock = 24;
constexpr int kFoundSpacing = 2;

std::optional<UUID> selectedRedaction(const AppModel& model) {
  const auto& s = model.document().selection.get();
  return s.kind() == EditorSelection::Kind::redaction ? s.id() : std::nullopt;
}

}  // namespace

AutoRedactPanel::AutoRedactPanel(AppModel& model, EditorPreview& preview, QWidget* parent)
    : QWidget(parent), model_(model), preview_(preview) {
  namespace S = AutoRedactPanelState;
  // As tall as its panels need at the width it gets. A fixed height would be the size hint's,
  // measured at a wider width than the inspector's, and cut off the last line of wrapped texts.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  stack_ = new QVBoxLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->setSpacing(16);
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(8, &column);
  column->addWidget(caption(QString::fromUtf8(S::kScanNote), 11, Theme::textSecondary));
  scan_ = new StyledButton(QString(), PrimaryButtonStyle{Theme::accent, true, 28});
  connect(scan_, &QAbstractButton::clicked, this, [this] { model_.sensitiveScan().scanForSensitiveInfo(); });
  column->addWidget(scan_);
  progressRow_ = new QWidget;
  auto* progress = new QHBoxLayout(progressRow_);
  progress->setContentsMargins(0, 0, 0, 0);
  progress->setSpacing(8);
  progress_ = jobProgressBar();
  progress->addWidget(progress_, 1);
  percent_ = caption(QString(), 10, Theme::textTertiary, false);
  percent_->setFont(Theme::Typography::monoSmall());
  percent_->setFixedWidth(32);
  percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  progress->addWidget(percent_);
  auto* cancel = new StyledButton(QStringLiteral("Cancel"), GhostButtonStyle{});
  connect(cancel, &QAbstractButton::clicked, this, [this] {
    if (const auto& task = model_.sensitiveScan().redactionTask.get()) task->cancel();
  });
  progress->addWidget(cancel);
  column->addWidget(progressRow_);
  status_ = caption(QString(), 10.5, Theme::textTertiary);
  column->addWidget(status_);

  optionsToggle_ = new StyledButton(QStringLiteral("What to look for"), GhostButtonStyle{});
  optionsToggle_->setSymbol(QStringLiteral("chevron.down"));
  connect(optionsToggle_, &QAbstractButton::clicked, this, [this] {
    showsOptions_ = !showsOptions_;
    sync();
  });
  column->addWidget(optionsToggle_, 0, Qt::AlignLeft);
  options_ = new QWidget;
  auto* options = new QVBoxLayout(options_);
  options->setContentsMargins(0, 0, 0, 0);
  options->setSpacing(8);
  AppModel* m = &model;
  for (const auto& kind : S::kindSwitches()) {
    const SensitiveKind k = kind.kind;
    auto* t =
        new Toggle2(qtText(kind.label), kind.subtitle ? std::optional(qtText(*kind.subtitle)) : std::nullopt,
                    {[m, k] {
                       const auto& p = m->document().project.get();
                       return p && p->redactionSettings.kinds.contains(k);
                     },
                     [m, k](const bool& on) { AutoRedactEdits::setKind(m->document(), k, on); }});
    kindToggles_.push_back(t);
    options->addWidget(t);
  }
  auto* wordsBlock = new QVBoxLayout;
  wordsBlock->setSpacing(4);
  auto* wordsTitle = caption(QStringLiteral("Also cover these words"), 10, Theme::textSecondary, false);
  wordsTitle->setFont(Theme::Typography::caption());
  wordsBlock->addWidget(wordsTitle);
  words_ = new QLineEdit;
  words_->setPlaceholderText(QStringLiteral("Company name, customer, host…"));
  words_->setFont(Theme::systemFont(11, QFont::Normal));
  words_->setStyleSheet(
      QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:5px;"
                     "padding:3px 6px}")
          .arg(Theme::surfaceRaised.name(), Theme::text.name(), Theme::strokeStrong.name(QColor::HexArgb)));
  if (const auto& p = model.document().project.get())
    words_->setText(qtText(S::joinCustomWords(p->redactionSettings.customWords)));
  connect(words_, &QLineEdit::returnPressed, this, [this] { commitCustomWords(); });
  wordsBlock->addWidget(words_);
  auto* wordsNote =
      caption(QStringLiteral("Separate with commas. Press Return, then scan again."), 9, Theme::textTertiary);
  wordsNote->setFont(Theme::Typography::micro());
  wordsBlock->addWidget(wordsNote);
  options->addLayout(wordsBlock);
  blur_ = new Toggle2(QStringLiteral("Cover with blur"),
                      QStringLiteral("Instead of a fill that matches the surroundings"),
                      {[m] {
                         const auto& p = m->document().project.get();
                         return p && p->redactionSettings.prefersBlur;
                       },
                       [m](const bool& on) { AutoRedactEdits::setPrefersBlur(m->document(), on); }});
  options->addWidget(blur_);
  column->addWidget(options_);
  stack_->addWidget(new Panel(content, QStringLiteral("Find sensitive info")));

  const auto resync = [this](const auto&) { sync(); };
  subscriptions_.push_back(model.document().project.subscribe(resync));
  subscriptions_.push_back(model.document().selection.subscribe(resync));
  subscriptions_.push_back(model.sensitiveScan().redactionProgress.subscribe(resync));
  sync();
}

AutoRedactPanel::~AutoRedactPanel() { subscriptions_.clear(); }

void AutoRedactPanel::commitCustomWords() {
  AutoRedactEdits::commitCustomWords(model_.document(), words_->text().toStdString());
}

void AutoRedactPanel::sync() {
  namespace S = AutoRedactPanelState;
  const auto& project = model_.document().project.get();
  const auto& progress = model_.sensitiveScan().redactionProgress.get();
  scan_->setText(qtText(S::scanButtonTitle(project)));
  scan_->setEnabled(project.has_value());
  scan_->setVisible(!progress);
  progressRow_->setVisible(progress.has_value());
  if (progress) {
    showJobProgress(progress_, progress);
    percent_->setText(qtText(S::percentText(*progress)));
  }
  const auto status = S::status(project, progress.has_value());
  status_->setVisible(status.kind != S::Status::Kind::none);
  const bool warns = status.kind == S::Status::Kind::outOfDate;
  status_->setText(qtText(status.text));
  QPalette colours = status_->palette();
  colours.setColor(QPalette::WindowText, warns ? Theme::warning : Theme::textTertiary);
  status_->setPalette(colours);
  optionsToggle_->setText(showsOptions_ ? QStringLiteral("Hide options")
                                        : QStringLiteral("What to look for"));
  options_->setVisible(showsOptions_);
  for (Toggle2* t : kindToggles_) t->sync();
  blur_->sync();

  const auto selected = selectedRedaction(model_);
  const auto rows = S::rows(project);
  showFound(rows, selected);
  const auto detail = S::detail(project, selected);
  if (detail != detailShown_ || (detail && !detail_)) rebuildDetail(detail);
  // Texts that wrap onto another line change the panels' heights; the layouts around them keep
  // their last measures until told. Telling them measures the whole inspector again, its wrapped
  // texts included, so they are told only when something that sets a height changed: an edit
  // that only moves the found items in time changes none.
  Measured measured{scan_->text(), progress.has_value(), status.text, showsOptions_, rows.size(), detail};
  if (measured == measured_) return;
  measured_ = std::move(measured);
  for (Panel* panel : findChildren<Panel*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (panel->content()) panel->content()->updateGeometry();
    panel->updateGeometry();
  }
  updateGeometry();
}

void AutoRedactPanel::showFound(const std::vector<AutoRedactPanelState::Row>& rows,
                                const std::optional<UUID>& selected) {
  if (rows.empty()) {
    if (!found_) return;
    stack_->removeWidget(found_);
    found_->hide();
    found_->deleteLater();
    found_ = nullptr;
    foundRows_ = nullptr;
    foundBlocks_.clear();
    foundRowWidgets_.clear();
    updateGeometry();
    return;
  }
  if (!found_) {
    QWidget* content = contentColumn(kFoundSpacing, &foundRows_);
    found_ = new Panel(content, QStringLiteral("Found"));
    stack_->insertWidget(1, found_);
  }
  const bool resized = foundRowWidgets_.size() != rows.size();
  while (foundRowWidgets_.size() > rows.size()) {
    FoundRow* gone = foundRowWidgets_.back();
    foundRowWidgets_.pop_back();
    foundBlocks_.back()->layout()->removeWidget(gone);
    gone->hide();
    gone->setParent(nullptr);
    gone->deleteLater();
    if (foundRowWidgets_.size() % kRowsPerBlock != 0) continue;
    QWidget* block = foundBlocks_.back();
    foundBlocks_.pop_back();
    foundRows_->removeWidget(block);
    block->hide();
    block->deleteLater();
  }
  while (foundRowWidgets_.size() < rows.size()) {
    if (foundRowWidgets_.size() % kRowsPerBlock == 0) {
      auto* block = new QWidget;
      auto* blockRows = new QVBoxLayout(block);
      blockRows->setContentsMargins(0, 0, 0, 0);
      blockRows->setSpacing(kFoundSpacing);
      foundRows_->addWidget(block);
      foundBlocks_.push_back(block);
    }
    auto* row = new FoundRow(
        [this](const AutoRedactPanelState::Row& r) {
          model_.document().selection.set(EditorSelection::redaction(r.id));
          if (r.seekTo) preview_.seek(*r.seekTo);
        },
        [this](const AutoRedactPanelState::Row& r) {
          AutoRedactEdits::setEnabled(model_.document(), r.id, !r.enabled);
        });
    foundBlocks_.back()->layout()->addWidget(row);
    foundRowWidgets_.push_back(row);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) foundRowWidgets_[i]->show(rows[i], selected == rows[i].id);
  // The inspector around the panel measures it again only when told.
  if (resized) updateGeometry();
}

void AutoRedactPanel::rebuildDetail(const std::optional<AutoRedactPanelState::Detail>& detail) {
  detailShown_ = detail;
  if (detail_) {
    stack_->removeWidget(detail_);
    detail_->hide();
    detail_->deleteLater();
    detail_ = nullptr;
  }
  if (!detail) return;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(12, &column);
  auto* label = caption(qtText(detail->label), 11, Theme::text);
  label->setFont(Theme::Typography::mono());
  column->addWidget(label);
  const UUID id = detail->id;
  const RedactionStyle shown = detail->style;
  auto* style = SegmentedChoice::make(
      std::vector<ChoiceOption<RedactionStyle>>{{RedactionStyle::mask, QStringLiteral("Mask")},
                                                {RedactionStyle::blur, QStringLiteral("Blur")}},
      Binding<RedactionStyle>{
          [shown] { return shown; },
          [this, id](const RedactionStyle& s) { AutoRedactEdits::setStyle(model_.document(), id, s); }});
  column->addWidget(new InspectorRow(QStringLiteral("Style"), style));
  column->addWidget(
      caption(QStringLiteral("Drag the box on the preview to adjust it from this moment on. An item you "
                             "adjust is kept when you scan again."),
              10, Theme::textTertiary));
  auto* line = new QHBoxLayout;
  auto* span = caption(qtText(detail->span), 10, Theme::textTertiary, false);
  span->setFont(Theme::monoFont(10, QFont::Normal));
  line->addWidget(span);
  line->addStretch(1);
  auto* trash = new StyledButton(QString(), GhostButtonStyle{});
  trash->setSymbol(QStringLiteral("trash"));
  trash->setToolTip(QStringLiteral("Delete. A new scan finds it again; turn it off to keep it uncovered."));
  connect(trash, &QAbstractButton::clicked, this,
          [this, id] { AutoRedactEdits::remove(model_.document(), id); });
  line->addWidget(trash);
  column->addLayout(line);
  detail_ = new Panel(content, qtText(detail->title));
  stack_->addWidget(detail_);
  updateGeometry();
}

std::vector<ElidedLabel*> AutoRedactPanel::foundLabels() const {
  std::vector<ElidedLabel*> out;
  if (!found_) return out;
  for (FoundRow* row : foundRowWidgets_) out.push_back(row->label());
  return out;
}

std::vector<QWidget*> AutoRedactPanel::foundRowButtons() const {
  std::vector<QWidget*> out;
  if (!found_) return out;
  for (FoundRow* row : foundRowWidgets_) out.push_back(row->button());
  return out;
}

}  // namespace vx
