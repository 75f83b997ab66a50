#include "app/Inspectors/CanvasBackgroundState.h"

#include <fmt/printf.h>

#include <cctype>

#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"

namespace vx::CanvasBackgroundState {

std::vector<LabeledOption<BackgroundPreset::Family>> tabOptions() {
  return enumOptions<BackgroundPreset::Family>();
}

BackgroundPreset::Family tabFor(const std::optional<DemoProject>& project) {
  if (!project) return kFirstTab;
  BackgroundPreset shown;
  shown.style = project->background;
  return shown.family();
}

std::vector<BackgroundPreset> colourPresets() {
  std::vector<BackgroundPreset> out = BackgroundPreset::solids();
  const auto family = BackgroundPreset::all(BackgroundPreset::Family::colour);
  out.insert(out.end(), family.begin(), family.end());
  return out;
}

std::vector<BackgroundPreset> gradientPresets() {
  return BackgroundPreset::all(BackgroundPreset::Family::gradient);
}

bool isApplied(const std::optional<DemoProject>& project, const BackgroundPreset& preset) {
  return project && project->background == preset.style;
}

std::string assetName(const std::filesystem::path& source) {
  return std::string(kAssetPrefix) + source.filename().string();
}

bool isNameOf(std::string_view stored, std::string_view plain) {
  if (stored == plain) return true;
  const std::size_t dot = plain.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem = hasExtension ? plain.substr(0, dot) : plain;
  const std::string_view extension = hasExtension ? plain.substr(dot) : std::string_view();
  if (stored.size() <= stem.size() + extension.size() + 1) return false;
  if (stored.substr(0, stem.size()) != stem || stored[stem.size()] != '-') return false;
  if (stored.substr(stored.size() - extension.size()) != extension) return false;
  const std::string_view number =
      stored.substr(stem.size() + 1, stored.size() - stem.size() - 1 - extension.size());
  if (number.empty() || number.front() == '0') return false;
  for (char c : number)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return number != "1";
}

bool isApplied(const std::optional<DemoProject>& project, const SystemWallpapers::Item& wallpaper) {
  const auto image = currentImage(project);
  return image && isNameOf(image->assetName, assetName(wallpaper.url));
}

std::optional<BackgroundStyle::Image> currentImage(const std::optional<DemoProject>& project) {
  if (!project) return std::nullopt;
  if (const auto* image = std::get_if<BackgroundStyle::Image>(&project->background.value)) return *image;
  return std::nullopt;
}

std::string blurText(double blur) { return blur < 0.5 ? "None" : fmt::sprintf("%.0f", blur); }

void applyPreset(OpenDocument& document, const BackgroundPreset& preset) {
  document.edit("Background", [&](DemoProject& p) { p.background = preset.style; });
}

void remove(OpenDocument& document) {
  const auto& presets = BackgroundPreset::all();
  if (presets.size() <= kRemovePreset) return;
  const BackgroundStyle style = presets[kRemovePreset].style;
  document.edit("Remove Background Image", [&](DemoProject& p) { p.background = style; });
}

CustomBinding<double> blur(OpenDocument& document) {
  OpenDocument* m = &document;
  return {m,
          "Background Blur",
          [m] {
            const auto image = currentImage(m->project.get());
            return image ? image->blur : 0.0;
          },
          {},
          [m](DemoProject& p, const double& v) {
            // The image as drawn: the asset name of the snapshot the slider was shown with.
            const auto shown = currentImage(m->project.get());
            if (!shown) return;
            p.background = BackgroundStyle::image(shown->assetName, v);
          },
          {}};
}

std::vector<InspectorRows::Row> imageRows(OpenDocument& document) {
  using namespace InspectorRows;
  return {Slider{std::string(kBlur), valueOf<double>(blur(document)), 0, kMaximumBlur, blurText}};
}

}  // namespace vx::CanvasBackgroundState
