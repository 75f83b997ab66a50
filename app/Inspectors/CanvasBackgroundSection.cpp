#include "app/Inspectors/CanvasBackgroundSection.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/Inspectors/AdaptiveGrid.h"
#include "app/Inspectors/BackgroundImport.h"
#include "app/Inspectors/BackgroundSwatch.h"
#include "app/Inspectors/CanvasBackgroundState.h"
#include "app/Inspectors/ImageOpenPanel.h"
#include "app/Inspectors/WallpaperThumb.h"
#include "app/Model/InspectorLayout.h"
#include "app/Model/ModelGestures.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

namespace S = CanvasBackgroundState;

constexpr double kSwatchColumn = 58;
constexpr double kSwatchHeight = 38;
constexpr double kSwatchRadius = 6;
constexpr double kWallpaperColumn = 72;

// One preset of a swatch grid: the swatch over its name; a click applies the preset.
class BackgroundSwatchCell : public QWidget {
 public:
  BackgroundSwatchCell(BackgroundPreset preset, std::function<void()> pressed)
      : preset_(std::move(preset)), pressed_(std::move(pressed)) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(QString::fromStdString(preset_.name)));
  }
  const BackgroundPreset& preset() const { return preset_; }
  bool applied = false;
  QSize sizeHint() const override {
    return {static_cast<int>(kSwatchColumn),
            static_cast<int>(kSwatchHeight) + 4 + QFontMetrics(nameFont()).height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(0, 0, width(), kSwatchHeight);
    painter.save();
    painter.setClipPath(ContinuousCorners::path(swatch, kSwatchRadius));
    BackgroundSwatch::paint(painter, swatch, preset_.style);
    painter.restore();
    if (applied) {
      paintInnerBorder(painter, swatch, kSwatchRadius, 2, Theme::accent);
    } else {
      paintInnerBorder(painter, swatch, kSwatchRadius, 1, Theme::stroke);
    }
    painter.setFont(nameFont());
    painter.setPen(Theme::textSecondary);
    const QRectF name(0, kSwatchHeight + 4, width(), height() - kSwatchHeight - 4);
    painter.drawText(
        name, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
        QFontMetricsF(nameFont()).elidedText(QString::fromStdString(preset_.name), Qt::ElideRight, width()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && pressed_)
      pressed_();
  }

 private:
  static QFont nameFont() { return Theme::systemFont(9, QFont::Normal); }
  BackgroundPreset preset_;
  std::function<void()> pressed_;
};

// The drop zone: a dashed outline around its text, lit while a file is dragged over it.
class BackgroundDropZone : public QWidget {
 public:
  explicit BackgroundDropZone(std::function<bool(const QMimeData&)> dropped) : dropped_(std::move(dropped)) {
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    auto* label =
        plainLabel(QString::fromUtf8(S::kDropText), Theme::Typography::micro(), Theme::textTertiary);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
  }
  bool targeted = false;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!event->mimeData()->hasUrls() && !event->mimeData()->hasImage()) return;
    event->acceptProposedAction();
    setTargeted(true);
  }
  void dragLeaveEvent(QDragLeaveEvent*) override { setTargeted(false); }
  void dropEvent(QDropEvent* event) override {
    setTargeted(false);
    if (dropped_(*event->mimeData())) event->acceptProposedAction();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ContinuousCorners::path(bounds, kSwatchRadius);
    if (targeted) painter.fillPath(shape, Theme::accentSoft);
    QPen pen(targeted ? Theme::accent : Theme::strokeStrong, 1);
    pen.setDashPattern({4, 3});
    painter.setPen(pen);
    painter.drawPath(shape);
  }

 private:
  void setTargeted(bool on) {
    targeted = on;
    update();
  }
  std::function<bool(const QMimeData&)> dropped_;
};

// The stored name of the current picture, shortened in the middle so both ends stay readable.
class MiddleElidedName : public QWidget {
 public:
  MiddleElidedName() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); }
  QString name;
  QSize sizeHint() const override { return {40, QFontMetrics(font()).height()}; }
  QSize minimumSizeHint() const override { return {20, QFontMetrics(font()).height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(Theme::text);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(name, Qt::ElideMiddle, width()));
  }
};

// The "photo" symbol before the name.
class BackgroundPhotoSymbol : public QWidget {
 public:
  BackgroundPhotoSymbol() {
    const int side = static_cast<int>(Symbols::boxFor(11));
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), QStringLiteral("photo"), Theme::accent);
  }
};

}  // namespace

CanvasBackgroundSection::CanvasBackgroundSection(AppModel& model, ImageOpenPanel& images,
                                             ThumbnailPool& thumbnails, QWidget* parent)
    : QWidget(parent),
      model_(model),
      images_(images),
      thumbnails_(thumbnails),
      tab_(std::make_shared<BackgroundPreset::Family>(S::kFirstTab)) {
  using namespace InspectorLayout;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  tabs_ = SegmentedChoice::make(
      choices(S::tabOptions()),
      Binding<BackgroundPreset::Family>{[tab = tab_] { return *tab; },
                                        [this](const BackgroundPreset::Family& f) { showTab(f); }});
  column->addWidget(tabs_);
  auto* pageColumn = new QVBoxLayout;
  pageColumn->setContentsMargins(0, 0, 0, 0);
  column->addLayout(pageColumn);

  // Pages in the families' order: image, colour, gradient.
  auto* imagePage = new QWidget;
  auto* image = new QVBoxLayout(imagePage);
  image->setContentsMargins(0, 0, 0, 0);
  image->setSpacing(12);
  wallpaperGrid_ = new AdaptiveGrid(kWallpaperColumn, 6, 6);
  image->addWidget(wallpaperGrid_);
  auto* choose = new StyledButton(QString::fromUtf8(S::kChooseTitle), SecondaryButtonStyle{true});
  connect(choose, &QAbstractButton::clicked, this, [this] { chooseImage(); });
  image->addWidget(choose);
  dropZone_ = new BackgroundDropZone([this](const QMimeData& data) { return loadDropped(data); });
  image->addWidget(dropZone_);
  divider_ = divider();
  image->addWidget(divider_);
  imageRow_ = new QWidget;
  auto* row = new QHBoxLayout(imageRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(new BackgroundPhotoSymbol, 0, Qt::AlignVCenter);
  auto* name = new MiddleElidedName;
  name->setFont(Theme::systemFont(11, QFont::Normal));
  imageName_ = name;
  row->addWidget(name, 1, Qt::AlignVCenter);
  remove_ = new StyledButton(QStringLiteral("Remove"), GhostButtonStyle{});
  connect(remove_, &QAbstractButton::clicked, this,
          [this] { CanvasBackgroundState::remove(model_.document()); });
  row->addWidget(remove_, 0, Qt::AlignVCenter);
  image->addWidget(imageRow_);
  rows_.emplace(continuousEditing(model.document()), 0);
  for (QWidget* row : rows_->make(S::imageRows(model.document()))) image->addWidget(row);
  blur_ = rows_->slider(S::kBlur);
  pageColumn->addWidget(imagePage);
  pages_.push_back(imagePage);

  const auto swatchPage = [&](const std::vector<BackgroundPreset>& presets, AdaptiveGrid** grid) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    *grid = new AdaptiveGrid(kSwatchColumn, 6, 8);
    for (const auto& preset : presets) {
      (*grid)->addCell(
          new BackgroundSwatchCell(preset, [this, preset] { S::applyPreset(model_.document(), preset); }));
    }
    layout->addWidget(*grid);
    pageColumn->addWidget(page);
    pages_.push_back(page);
  };
  swatchPage(S::colourPresets(), &colourGrid_);
  swatchPage(S::gradientPresets(), &gradientGrid_);

  showTab(*tab_);
  sync();
}

CanvasBackgroundSection::~CanvasBackgroundSection() = default;

void CanvasBackgroundSection::showTab(BackgroundPreset::Family family) {
  *tab_ = family;
  for (std::size_t i = 0; i < pages_.size(); ++i)
    pages_[i]->setVisible(i == static_cast<std::size_t>(family));
  tabs_->sync();
}

void CanvasBackgroundSection::setWallpapers(std::vector<SystemWallpapers::Item> wallpapers) {
  // A listing again on a new showing usually finds what the tiles already show.
  if (wallpapers == wallpapers_ && !wallpaperGrid_->cells().empty()) return;
  wallpapers_ = std::move(wallpapers);
  wallpaperGrid_->clear();
  for (std::size_t i = 0; i < std::min(wallpapers_.size(), S::kWallpaperTiles); ++i) {
    const auto item = wallpapers_[i];
    auto* tile = new WallpaperThumb(item.url, thumbnails_);
    tile->setToolTip(plainToolTip(QString::fromStdString(item.name)));
    tile->onClick([this, item] { useWallpaper(item); });
    wallpaperGrid_->addCell(tile);
  }
  wallpaperGrid_->setVisible(!wallpapers_.empty());
  sync();
}

std::vector<WallpaperThumb*> CanvasBackgroundSection::wallpaperTiles() const {
  std::vector<WallpaperThumb*> out;
  for (QWidget* cell : wallpaperGrid_->cells()) out.push_back(static_cast<WallpaperThumb*>(cell));
  return out;
}

std::vector<bool> CanvasBackgroundSection::swatchesApplied(BackgroundPreset::Family family) const {
  std::vector<bool> out;
  const AdaptiveGrid* grid = family == BackgroundPreset::Family::colour ? colourGrid_ : gradientGrid_;
  if (family == BackgroundPreset::Family::image) return out;
  for (QWidget* cell : grid->cells()) out.push_back(static_cast<BackgroundSwatchCell*>(cell)->applied);
  return out;
}

bool CanvasBackgroundSection::showsCurrentImage() const { return !imageRow_->isHidden(); }
QString CanvasBackgroundSection::currentImageName() const {
  return static_cast<MiddleElidedName*>(imageName_)->name;
}
bool CanvasBackgroundSection::isDropTargeted() const {
  return static_cast<BackgroundDropZone*>(dropZone_)->targeted;
}

void CanvasBackgroundSection::sync() {
  const auto& project = model_.document().project.get();
  const std::optional<UUID> id = project ? std::optional<UUID>(project->id) : std::nullopt;
  if (id != tabChosenFor_) {
    tabChosenFor_ = id;
    showTab(S::tabFor(project));
  }
  for (AdaptiveGrid* grid : {colourGrid_, gradientGrid_}) {
    for (QWidget* cell : grid->cells()) {
      auto* swatch = static_cast<BackgroundSwatchCell*>(cell);
      const bool applied = S::isApplied(project, swatch->preset());
      if (applied != swatch->applied) {
        swatch->applied = applied;
        swatch->update();
      }
    }
  }
  const auto tiles = wallpaperTiles();
  for (std::size_t i = 0; i < tiles.size() && i < wallpapers_.size(); ++i)
    tiles[i]->setApplied(S::isApplied(project, wallpapers_[i]));
  wallpaperGrid_->setVisible(!wallpapers_.empty());
  const auto current = S::currentImage(project);
  divider_->setVisible(current.has_value());
  imageRow_->setVisible(current.has_value());
  blur_->setVisible(current.has_value());
  auto* name = static_cast<MiddleElidedName*>(imageName_);
  name->name = current ? QString::fromStdString(current->assetName) : QString();
  name->setToolTip(plainToolTip(name->name));
  name->update();
  if (current) rows_->sync();
}

void CanvasBackgroundSection::useWallpaper(const SystemWallpapers::Item& item) {
  BackgroundImport::start(model_, item.url);
}

void CanvasBackgroundSection::chooseImage() {
  if (!model_.document().package.get()) return;
  if (const auto chosen = images_.chooseImage(window())) BackgroundImport::start(model_, *chosen);
}

bool CanvasBackgroundSection::loadDropped(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  // Picture data without a file is taken and brings nothing, as a drop with no file address.
  if (urls.isEmpty()) return data.hasImage();
  // Only the first item counts; an address that is no local file (image data, a web address)
  // brings nothing.
  const QUrl& first = urls.front();
  if (first.isLocalFile())
    BackgroundImport::start(model_, std::filesystem::path(first.toLocalFile().toStdString()));
  return true;
}

}  // namespace vx
