#pragma once
// The canvas inspector's "Background" panel: its tabs and swatch lists, which swatch or wallpaper
// is applied, the current image row with its "Blur", and the swatch, "Remove" and blur commits.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Inspectors/CustomBinding.h"
#include "app/Model/InspectorRows.h"
#include "app/Model/LabeledOption.h"
#include "core/Project/BackgroundPreset.h"
#include "core/Project/SystemWallpapers.h"

namespace vx {

class OpenDocument;
struct DemoProject;

namespace CanvasBackgroundState {

inline constexpr std::size_t kWallpaperTiles = 6;
inline constexpr std::size_t kRemovePreset = 2;
inline constexpr double kMaximumBlur = 60;
inline constexpr std::string_view kBlur = "Blur";
inline constexpr std::string_view kAssetPrefix = "background-";
inline constexpr const char* kChooseTitle = "Choose an image\u2026";
inline constexpr const char* kDropText = "Or drop one here \u2014 from Downloads, Photos, anywhere.";
// The tab a canvas inspector opens on without a project.
inline constexpr BackgroundPreset::Family kFirstTab = BackgroundPreset::Family::gradient;

std::vector<LabeledOption<BackgroundPreset::Family>> tabOptions();
// The tab the inspector opens on for a project: the family of its background (an image on
// "Image", a colour or none on "Colour", a gradient on "Gradient").
BackgroundPreset::Family tabFor(const std::optional<DemoProject>& project);
// The eight plain colours, then the look's two solids and its no-background preset.
std::vector<BackgroundPreset> colourPresets();
std::vector<BackgroundPreset> gradientPresets();

bool isApplied(const std::optional<DemoProject>& project, const BackgroundPreset& preset);
// The asset name an image is stored under: "background-" and the file's name.
std::string assetName(const std::filesystem::path& source);
// Whether `stored` is `plain` or one of its numbered forms ("background-beach-2.jpg").
bool isNameOf(std::string_view stored, std::string_view plain);
bool isApplied(const std::optional<DemoProject>& project, const SystemWallpapers::Item& wallpaper);

// The image background of the project; none for any other case or without a project.
std::optional<BackgroundStyle::Image> currentImage(const std::optional<DemoProject>& project);
std::string blurText(double blur);  // "None" below 0.5, else "%.0f"

void applyPreset(OpenDocument& document, const BackgroundPreset& preset);
void remove(OpenDocument& document);
// The image background's blur, kept on the image shown; nothing when the background is no image.
CustomBinding<double> blur(OpenDocument& document);

// The image page's row under the current image: its blur.
std::vector<InspectorRows::Row> imageRows(OpenDocument& document);

}  // namespace CanvasBackgroundState

}  // namespace vx
