#include "mcp/Handler/ExportSettingsReading.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/Project/DemoProject.h"
#include "core/Project/ExportPreset.h"
#include "mcp/Handler/ToolArguments.h"
#include "mcp/Project/ProjectFieldLimits.h"

namespace vx::ExportSettingsReading {

namespace {

using ToolArguments::invalid;

std::string sizeName(const ExportSettings& settings) {
  return fmt::format("{}x{}", settings.size.width, settings.size.height);
}

const ExportPreset* presetWithID(std::string_view id) {
  for (const ExportPreset& preset : ExportPreset::all()) {
    if (preset.id == id) return &preset;
  }
  return nullptr;
}

std::expected<void, MCPToolError> checkRange(std::string_view name, std::int64_t value, std::int64_t low,
                                             std::int64_t high) {
  if (value < low || value > high) {
    return std::unexpected(
        invalid(ToolArguments::rangeMessage(name, static_cast<double>(low), static_cast<double>(high))));
  }
  return {};
}

// A movie file takes ProRes in MOV only: the MP4 writer would start and then refuse the first frame.
std::expected<void, MCPToolError> checkCodecFitsContainer(const ExportSettings& settings) {
  if (settings.codec != VideoCodecChoice::proRes422 || settings.container != ExportContainer::mp4) return {};
  return std::unexpected(
      invalid("ProRes can go in a MOV container only, not MP4. Export with container mov, or with codec "
              "h264 or hevc for an MP4."));
}

// `side` scaled by `to` / `from`, to the nearest pixel; a shape without sides keeps `side`.
std::int64_t scaledSide(std::int64_t side, std::int64_t to, std::int64_t from) {
  if (to <= 0 || from <= 0) return side;
  return static_cast<std::int64_t>(
      std::llround(static_cast<double>(side) * static_cast<double>(to) / static_cast<double>(from)));
}

}  // namespace

std::expected<Choice, MCPToolError> read(const JSONValue& arguments, const DemoProject& project) {
  if (const std::string* id = ToolArguments::text(arguments, "preset")) {
    const ExportPreset* preset = presetWithID(*id);
    if (!preset) {
      return std::unexpected(MCPToolError(MCPErrorCode::notFound,
                                          fmt::format("No preset \"{}\". See list_export_presets.", *id)));
    }
    return Choice{ExportSettings(*preset, false), preset->name};
  }

  ExportSettings settings = project.export_;
  settings.includeWatermark = false;
  constexpr std::array<std::string_view, 4> customKeys = {"width", "height", "codec", "container"};
  const bool custom =
      std::ranges::any_of(customKeys, [&](std::string_view key) { return arguments[key] != nullptr; });
  if (!custom) {
    if (auto fits = checkCodecFitsContainer(settings); !fits) return std::unexpected(fits.error());
    const ExportPreset* preset = settings.presetID ? presetWithID(*settings.presetID) : nullptr;
    return Choice{settings, preset ? preset->name : sizeName(settings)};
  }

  const auto width = ToolArguments::integer(arguments, "width");
  const auto height = ToolArguments::integer(arguments, "height");
  for (const auto& [name, side] : {std::pair{"width", width}, std::pair{"height", height}}) {
    if (!side) continue;
    if (auto ok = checkRange(name, *side, ProjectFieldLimits::kSmallestPicture,
                             ProjectFieldLimits::kLargestPicture);
        !ok)
      return std::unexpected(ok.error());
  }
  if (width || height) {
    // One side alone: the other follows it, keeping the shape of the picture the export would have.
    const Size2 shape = settings.size;
    Size2 size{width.value_or(0), height.value_or(0)};
    if (!height) size.height = scaledSide(*width, shape.height, shape.width);
    if (!width) size.width = scaledSide(*height, shape.width, shape.height);
    for (const auto& [name, given, side] :
         {std::tuple{"height", "width", size.height}, std::tuple{"width", "height", size.width}}) {
      if (side >= ProjectFieldLimits::kSmallestPicture && side <= ProjectFieldLimits::kLargestPicture)
        continue;
      return std::unexpected(invalid(fmt::format(
          "The {} would be {} to keep the picture's shape at that {}, outside {}–{}. Give the {} too.", name,
          side, given, ProjectFieldLimits::kSmallestPicture, ProjectFieldLimits::kLargestPicture, name)));
    }
    settings.size = size.evened();
  }
  if (const auto fps = ToolArguments::integer(arguments, "fps")) {
    if (auto ok = checkRange("fps", *fps, ProjectFieldLimits::kSlowestFrameRate,
                             ProjectFieldLimits::kFastestFrameRate);
        !ok)
      return std::unexpected(ok.error());
    settings.fps = *fps;
  }
  if (const std::string* codec = ToolArguments::text(arguments, "codec")) {
    const auto choice = enumFromRaw<VideoCodecChoice>(*codec);
    if (!choice) return std::unexpected(invalid("Unknown codec."));
    settings.codec = *choice;
  }
  if (const std::string* container = ToolArguments::text(arguments, "container")) {
    const auto choice = enumFromRaw<ExportContainer>(*container);
    if (!choice) return std::unexpected(invalid("Unknown container."));
    settings.container = *choice;
  }
  if (auto fits = checkCodecFitsContainer(settings); !fits) return std::unexpected(fits.error());
  settings.presetID.reset();
  return Choice{settings, sizeName(settings)};
}

}  // namespace vx::ExportSettingsReading
