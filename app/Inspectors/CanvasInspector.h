#pragma once
// The background tool's inspector, seven panels over the output picture: "Aspect ratio",
// "Quality", "Background", "Crop", "Screen", "Layout" and "Format". Built once and kept by the pane
// while other inspectors show; project and crop-editing changes update it in place while it is
// showing. Each showing lists the wallpapers anew on a worker and decodes their thumbnails on a
// pool of its own.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Inspectors/WallpaperListing.h"
#include "app/Model/RowBuilder.h"
#include "appmodel/Observable.h"
#include "core/Project/CanvasQuality.h"

class QLabel;

namespace vx {

class AdaptiveGrid;
class AppModel;
class AspectPicker;
class CanvasBackgroundSection;
class CanvasScreenSection;
class ChipRow;
class ColorPicker;
class HintBanner;
class ImageOpenPanel;
class EditorPreview;
class InspectorRow;
class LabeledSlider;
class Panel;
class StyledButton;
class ThumbnailPool;

class CanvasInspector : public QWidget {
 public:
  // `wallpapers` empty: the system's folders.
  CanvasInspector(AppModel& model, EditorPreview& preview, ColorPicker& colours, ImageOpenPanel& images,
                  WallpaperListing::Lister wallpapers = {}, QWidget* parent = nullptr);
  ~CanvasInspector() override;

  void sync();
  // The pane hides the inspector rather than dropping it. Hidden, it neither follows the project
  // nor lists wallpapers; shown again, it starts as a new one would: brought up to date, the
  // background panel on the project's own tab, and the wallpapers listed anew.
  void setShowing(bool showing);
  bool showing() const { return showing_; }

  const std::vector<Panel*>& panels() const { return panels_; }
  AspectPicker* aspectPicker() const { return aspect_; }
  QLabel* coverageNote() const { return coverage_; }
  ChipRow* qualityChips() const { return quality_; }
  QLabel* sizeCaption() const { return sizeCaption_; }
  CanvasBackgroundSection* background() const { return background_; }
  CanvasScreenSection* screen() const { return screen_; }
  QLabel* cropStatus() const { return cropStatus_; }
  QWidget* cropIdleRow() const { return cropIdle_; }
  QWidget* cropEditingRows() const { return cropEditing_; }
  StyledButton* cropResetButton() const { return cropReset_; }
  StyledButton* cropEditingResetButton() const { return cropEditingReset_; }
  StyledButton* cropButton() const { return crop_; }
  StyledButton* cropDoneButton() const { return cropDone_; }
  HintBanner* noCameraBanner() const { return noCamera_; }
  QWidget* splitControls() const { return splitControls_; }
  AdaptiveGrid* formatGrid() const { return formatGrid_; }
  // Whether each format tile is lit, in tile order.
  std::vector<bool> formatTilesLit() const;

 private:
  Panel* addPanel(QWidget* content, const char* title);
  QWidget* buildAspect();
  QWidget* buildQuality();
  QWidget* buildCrop();
  QWidget* buildLayout();
  QWidget* buildFormat();
  void rebuildQualityChips();
  void listWallpapers();

  AppModel& model_;
  EditorPreview& preview_;
  std::unique_ptr<ThumbnailPool> thumbnails_;
  WallpaperListing::Lister lister_;
  std::unique_ptr<WallpaperListing::Listing> listing_;
  bool showing_ = true;
  std::vector<Panel*> panels_;
  std::optional<RowBuilder> splitRows_;
  std::vector<std::function<void()>> syncs_;
  AspectPicker* aspect_ = nullptr;
  QLabel* coverage_ = nullptr;
  QWidget* qualityHolder_ = nullptr;
  ChipRow* quality_ = nullptr;
  std::vector<CanvasQuality> qualityOptions_;
  QLabel* sizeCaption_ = nullptr;
  CanvasBackgroundSection* background_ = nullptr;
  CanvasScreenSection* screen_ = nullptr;
  QLabel* cropStatus_ = nullptr;
  QWidget* cropIdle_ = nullptr;
  QWidget* cropEditing_ = nullptr;
  StyledButton* cropReset_ = nullptr;
  StyledButton* cropEditingReset_ = nullptr;
  StyledButton* crop_ = nullptr;
  StyledButton* cropDone_ = nullptr;
  HintBanner* noCamera_ = nullptr;
  QWidget* splitControls_ = nullptr;
  AdaptiveGrid* formatGrid_ = nullptr;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
