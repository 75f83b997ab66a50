#include "app/Inspectors/CanvasInspector.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "app/DesignSystem/AspectPicker.h"
#include "app/DesignSystem/ChipRow.h"
#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/HintBanner.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Inspectors/AdaptiveGrid.h"
#include "app/Inspectors/CanvasBackgroundSection.h"
#include "app/Inspectors/CanvasCropState.h"
#include "app/Inspectors/CanvasFormatState.h"
#include "app/Inspectors/CanvasScreenSection.h"
#include "app/Inspectors/CanvasShapeState.h"
#include "app/Inspectors/CanvasSplitState.h"
#include "app/Inspectors/ThumbnailPool.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

constexpr int kArrangementMenuWidth = 150;
constexpr int kFitChoiceWidth = 170;
constexpr double kFormatTileRadius = 6;

// One export preset: its name on a rounded tile, lit while the project uses the preset.
class FormatPresetTile : public QWidget {
 public:
  FormatPresetTile(QString name, std::function<void()> pressed)
      : name_(std::move(name)), pressed_(std::move(pressed)) {
    setCursor(Qt::PointingHandCursor);
  }
  bool lit = false;
  QSize sizeHint() const override { return {96, QFontMetrics(tileFont()).height() + 12}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousCorners::path(QRectF(rect()), kFormatTileRadius),
                     lit ? Theme::accentSoft : Theme::surfaceRaised);
    painter.setFont(tileFont());
    painter.setPen(lit ? Theme::accent : Theme::textSecondary);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(tileFont()).elidedText(name_, Qt::ElideRight, width() - 8));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && pressed_)
      pressed_();
  }

 private:
  static QFont tileFont() { return Theme::systemFont(10, QFont::Medium); }
  QString name_;
  std::function<void()> pressed_;
};

}  // namespace

CanvasInspector::CanvasInspector(AppModel& model, EditorPreview& preview, ColorPicker& colours,
                                 ImageOpenPanel& images, WallpaperListing::Lister wallpapers, QWidget* parent)
    : QWidget(parent),
      model_(model),
      preview_(preview),
      thumbnails_(std::make_unique<ThumbnailPool>(model.mainHandoff())),
      lister_(wallpapers ? std::move(wallpapers) : WallpaperListing::Lister(WallpaperListing::list)) {
  InspectorLayout::panelStack(this);
  addPanel(buildAspect(), "Aspect ratio");
  addPanel(buildQuality(), "Quality");
  background_ = new CanvasBackgroundSection(model, images, *thumbnails_);
  syncs_.push_back([this] { background_->sync(); });
  addPanel(background_, "Background");
  addPanel(buildCrop(), "Crop");
  screen_ = new CanvasScreenSection(model.document(), colours);
  syncs_.push_back([this] { screen_->sync(); });
  addPanel(screen_, "Screen");
  addPanel(buildLayout(), "Layout");
  addPanel(buildFormat(), "Format");

  subscriptions_.push_back(model.document().project.subscribe([this](const auto&) {
    if (showing_) sync();
  }));
  subscriptions_.push_back(preview.observeEditingCrop([this](bool) {
    if (showing_) sync();
  }));
  sync();
  listWallpapers();
}

CanvasInspector::~CanvasInspector() {
  listing_.reset();
  subscriptions_.clear();
  // The tiles go before the pool they asked.
  delete background_;
  background_ = nullptr;
}

void CanvasInspector::setShowing(bool showing) {
  if (showing == showing_) return;
  showing_ = showing;
  if (!showing) {
    listing_.reset();
    return;
  }
  background_->forgetTab();
  sync();
  listWallpapers();
}

void CanvasInspector::listWallpapers() {
  listing_ = std::make_unique<WallpaperListing::Listing>(
      model_.mainHandoff(),
      [this](std::vector<SystemWallpapers::Item> items) { background_->setWallpapers(std::move(items)); },
      lister_);
}

Panel* CanvasInspector::addPanel(QWidget* content, const char* title) {
  auto* panel = new Panel(content, QString::fromUtf8(title));
  panels_.push_back(panel);
  static_cast<QVBoxLayout*>(layout())->addWidget(panel);
  return panel;
}

QWidget* CanvasInspector::buildAspect() {
  using namespace InspectorLayout;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(8, &column);
  aspect_ = new AspectPicker(
      CanvasShapeState::make(model_.document().project.get()).exportSize,
      [this](const CanvasAspect& aspect) { CanvasShapeState::pickAspect(model_.document(), aspect); });
  column->addWidget(aspect_);
  coverage_ = plainLabel(QString(), Theme::Typography::micro(), Theme::textTertiary);
  coverage_->setWordWrap(true);
  column->addWidget(coverage_);
  syncs_.push_back([this] {
    const auto view = CanvasShapeState::make(model_.document().project.get());
    aspect_->setCurrent(view.exportSize);
    coverage_->setVisible(view.coverageNote.has_value());
    coverage_->setText(view.coverageNote ? qtText(*view.coverageNote) : QString());
  });
  return content;
}

QWidget* CanvasInspector::buildQuality() {
  using namespace InspectorLayout;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(8, &column);
  qualityHolder_ = new QWidget;
  auto* holder = new QVBoxLayout(qualityHolder_);
  holder->setContentsMargins(0, 0, 0, 0);
  column->addWidget(qualityHolder_);
  sizeCaption_ = plainLabel(QString(), Theme::Typography::micro(), Theme::textTertiary);
  column->addWidget(sizeCaption_);
  syncs_.push_back([this] {
    const auto view = CanvasShapeState::make(model_.document().project.get());
    if (!quality_ || view.qualities != qualityOptions_) rebuildQualityChips();
    quality_->sync();
    qualityHolder_->setVisible(!qualityOptions_.empty());
    sizeCaption_->setVisible(view.sizeCaption.has_value());
    sizeCaption_->setText(view.sizeCaption ? qtText(*view.sizeCaption) : QString());
  });
  return content;
}

void CanvasInspector::rebuildQualityChips() {
  qualityOptions_ = CanvasShapeState::make(model_.document().project.get()).qualities;
  std::vector<ChoiceOption<std::optional<CanvasQuality>>> options;
  for (const CanvasQuality quality : qualityOptions_) {
    options.push_back(
        {quality, QString::fromUtf8(quality.name().data(), static_cast<qsizetype>(quality.name().size()))});
  }
  delete quality_;
  quality_ =
      ChipRow::make(std::move(options),
                    Binding<std::optional<CanvasQuality>>{
                        [this] { return CanvasShapeState::make(model_.document().project.get()).quality; },
                        [this](const std::optional<CanvasQuality>& q) {
                          if (q) CanvasShapeState::pickQuality(model_.document(), *q);
                        }});
  qualityHolder_->layout()->addWidget(quality_);
}

QWidget* CanvasInspector::buildCrop() {
  using namespace InspectorLayout;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(8, &column);

  cropIdle_ = new QWidget;
  auto* idle = new QHBoxLayout(cropIdle_);
  idle->setContentsMargins(0, 0, 0, 0);
  cropStatus_ = caption(QString(), 11, Theme::textSecondary, false);
  idle->addWidget(cropStatus_, 0, Qt::AlignVCenter);
  idle->addStretch();
  cropReset_ = new StyledButton(QStringLiteral("Reset"), GhostButtonStyle{});
  connect(cropReset_, &QAbstractButton::clicked, this, [this] { CanvasCropState::reset(model_.document()); });
  idle->addWidget(cropReset_, 0, Qt::AlignVCenter);
  crop_ = new StyledButton(QStringLiteral("Crop\u2026"), SecondaryButtonStyle{false});
  connect(crop_, &QAbstractButton::clicked, this, [this] { preview_.setEditingCrop(true); });
  idle->addWidget(crop_, 0, Qt::AlignVCenter);
  column->addWidget(cropIdle_);

  cropEditing_ = new QWidget;
  auto* editing = new QVBoxLayout(cropEditing_);
  editing->setContentsMargins(0, 0, 0, 0);
  editing->setSpacing(8);
  editing->addWidget(caption(QString::fromUtf8(CanvasCropState::kEditingHint), 10, Theme::textTertiary));
  auto* buttons = new QHBoxLayout;
  cropEditingReset_ = new StyledButton(QStringLiteral("Reset"), GhostButtonStyle{});
  connect(cropEditingReset_, &QAbstractButton::clicked, this,
          [this] { CanvasCropState::reset(model_.document()); });
  buttons->addWidget(cropEditingReset_);
  buttons->addStretch();
  cropDone_ = new StyledButton(QStringLiteral("Done"), PrimaryButtonStyle{Theme::accent, false, 28});
  connect(cropDone_, &QAbstractButton::clicked, this, [this] { preview_.setEditingCrop(false); });
  buttons->addWidget(cropDone_);
  editing->addLayout(buttons);
  column->addWidget(cropEditing_);

  syncs_.push_back([this] {
    const auto view = CanvasCropState::make(model_.document().project.get());
    const bool editingNow = preview_.editingCrop();
    cropIdle_->setVisible(!editingNow);
    cropEditing_->setVisible(editingNow);
    cropStatus_->setText(qtText(view.status));
    cropReset_->setVisible(view.hasCrop);
    cropEditingReset_->setEnabled(view.hasCrop);
  });
  return content;
}

QWidget* CanvasInspector::buildLayout() {
  using namespace InspectorLayout;
  namespace S = CanvasSplitState;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(12, &column);
  auto* mode = SegmentedChoice::make(
      choices(S::modeOptions()),
      Binding<bool>{[this] { return S::make(model_.document().project.get()).isSplit; },
                    [this](const bool& split) { S::chooseSplit(model_.document(), split); }});
  column->addWidget(mode);
  splitControls_ = new QWidget;
  auto* split = new QVBoxLayout(splitControls_);
  split->setContentsMargins(0, 0, 0, 0);
  split->setSpacing(12);
  noCamera_ = new HintBanner(QStringLiteral("video.slash"), QString::fromUtf8(S::kNoCameraBanner));
  split->addWidget(noCamera_);
  splitRows_.emplace(continuousEditing(model_.document()), kArrangementMenuWidth);
  for (QWidget* row : splitRows_->make(S::splitRows(model_.document()))) split->addWidget(row);
  split->addWidget(caption(QString::fromUtf8(S::kHint), 10, Theme::textTertiary));
  column->addWidget(splitControls_);
  syncs_.push_back([this, mode] {
    const auto view = S::make(model_.document().project.get());
    mode->sync();
    splitControls_->setVisible(view.isSplit);
    noCamera_->setVisible(view.showsNoCameraBanner);
    splitRows_->sync();
  });
  return content;
}

QWidget* CanvasInspector::buildFormat() {
  using namespace InspectorLayout;
  namespace S = CanvasFormatState;
  QVBoxLayout* column = nullptr;
  QWidget* content = contentColumn(8, &column);
  column->addWidget(caption(QString::fromUtf8(S::kHint), 10, Theme::textTertiary));
  formatGrid_ = new AdaptiveGrid(S::kMinimumColumn, 6, 6);
  const auto presets = S::presets();
  for (const auto& preset : presets) {
    formatGrid_->addCell(
        new FormatPresetTile(qtText(preset.name), [this, preset] { S::apply(model_.document(), preset); }));
  }
  column->addWidget(formatGrid_);
  auto* fit = SegmentedChoice::make(
      choices(S::fitOptions()),
      Binding<ContentFit>{[this] { return S::fit(model_.document().project.get()); },
                          [this](const ContentFit& f) { S::chooseFit(model_.document(), f); }});
  fit->setFixedWidth(kFitChoiceWidth);
  column->addWidget(new InspectorRow(QStringLiteral("Fit"), fit));
  syncs_.push_back([this, presets, fit] {
    const auto& project = model_.document().project.get();
    const auto& cells = formatGrid_->cells();
    for (std::size_t i = 0; i < cells.size() && i < presets.size(); ++i) {
      auto* tile = static_cast<FormatPresetTile*>(cells[i]);
      const bool lit = S::isLit(project, presets[i]);
      if (lit != tile->lit) {
        tile->lit = lit;
        tile->update();
      }
    }
    fit->sync();
  });
  return content;
}

std::vector<bool> CanvasInspector::formatTilesLit() const {
  std::vector<bool> out;
  for (QWidget* cell : formatGrid_->cells()) out.push_back(static_cast<FormatPresetTile*>(cell)->lit);
  return out;
}

void CanvasInspector::sync() {
  for (const auto& update : syncs_) update();
}

}  // namespace vx
