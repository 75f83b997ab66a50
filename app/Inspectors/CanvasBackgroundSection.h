#pragma once
// The content of the canvas inspector's "Background" panel: the Image, Colour and Gradient tabs,
// the swatch grids, the wallpapers, "Choose an image…", the drop zone and the current image with
// its blur and "Remove".

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Model/RowBuilder.h"

#include "core/Project/BackgroundPreset.h"
#include "core/Project/SystemWallpapers.h"
#include "core/Util/UUID.h"

class QLabel;
class QMimeData;

namespace vx {

class AdaptiveGrid;
class AppModel;
class ImageOpenPanel;
class LabeledSlider;
class SegmentedChoice;
class StyledButton;
class ThumbnailPool;
class WallpaperThumb;

class CanvasBackgroundSection : public QWidget {
 public:
  CanvasBackgroundSection(AppModel& model, ImageOpenPanel& images, ThumbnailPool& thumbnails,
                        QWidget* parent = nullptr);
  ~CanvasBackgroundSection() override;

  void sync();

  BackgroundPreset::Family tab() const { return *tab_; }
  void showTab(BackgroundPreset::Family family);
  // The next sync opens the tab of the project's background, as on a new panel.
  void forgetTab() { tabChosenFor_.reset(); }
  void setWallpapers(std::vector<SystemWallpapers::Item> wallpapers);
  const std::vector<SystemWallpapers::Item>& wallpapers() const { return wallpapers_; }

  // The panel's operations, as its controls run them.
  void useWallpaper(const SystemWallpapers::Item& item);
  void chooseImage();
  // Whether the drop was taken: it offered a file address (only the first is imported) or picture
  // data (which brings nothing).
  bool loadDropped(const QMimeData& data);

  std::vector<WallpaperThumb*> wallpaperTiles() const;
  // The swatch cells of a tab, with whether each shows as applied.
  std::vector<bool> swatchesApplied(BackgroundPreset::Family family) const;
  bool showsCurrentImage() const;
  QString currentImageName() const;
  LabeledSlider* blurSlider() const { return blur_; }
  StyledButton* removeButton() const { return remove_; }
  QWidget* dropZone() const { return dropZone_; }
  bool isDropTargeted() const;

 private:
  AppModel& model_;
  ImageOpenPanel& images_;
  ThumbnailPool& thumbnails_;
  std::shared_ptr<BackgroundPreset::Family> tab_;
  // The project the tab was last chosen for: a project opened shows its own background's tab,
  // while edits within it leave the tab where the person put it.
  std::optional<UUID> tabChosenFor_;
  std::vector<SystemWallpapers::Item> wallpapers_;
  SegmentedChoice* tabs_ = nullptr;
  std::vector<QWidget*> pages_;
  AdaptiveGrid* colourGrid_ = nullptr;
  AdaptiveGrid* gradientGrid_ = nullptr;
  AdaptiveGrid* wallpaperGrid_ = nullptr;
  QWidget* dropZone_ = nullptr;
  QWidget* divider_ = nullptr;
  QWidget* imageRow_ = nullptr;
  QWidget* imageName_ = nullptr;
  StyledButton* remove_ = nullptr;
  std::optional<RowBuilder> rows_;
  LabeledSlider* blur_ = nullptr;
};

}  // namespace vx
