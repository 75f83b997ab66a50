#include "app/Editor/ExportSheetState.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/Editor/ByteCount.h"
#include "app/Model/ScaledSizeText.h"
#include "core/Project/DemoProject.h"
#include "core/Project/PresentationTime.h"
#include "core/Util/FileNameLength.h"

namespace vx {

namespace {

std::int64_t roundHalfAway(double v) { return static_cast<std::int64_t>(std::llround(v)); }

std::int64_t evenDown(std::int64_t v) { return v - v % 2; }

double ratioOf(Size2 size) {
  return static_cast<double>(size.width) / static_cast<double>(std::max<std::int64_t>(size.height, 1));
}

// Whitespace (but not line breaks) off both ends, then an optional sign and digits only.
std::optional<std::int64_t> parseSide(std::string_view text) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string QualityChoice::label() const {
  switch (kind) {
    case Kind::custom:
      return "Custom";
    case Kind::quality:
      return std::string(quality.name());
    case Kind::presetSize:
      break;
  }
  if (const auto matched = CanvasQuality::matching(size)) return std::string(matched->name());
  return fmt::format("{}p", std::min(size.width, size.height));
}

std::optional<std::int64_t> QualityChoice::shortSide() const {
  switch (kind) {
    case Kind::custom:
      return std::nullopt;
    case Kind::quality:
      return quality.shortEdge();
    case Kind::presetSize:
      break;
  }
  return std::min(size.width, size.height);
}

Size2 exportSourceSize(const DemoProject* project) { return project ? project->sourceSize : Size2{1920, 1080}; }

ExportSheetState ExportSheetState::opening(const DemoProject* project) {
  ExportSheetState s;
  if (!project) return s;
  if (project->export_.presetID) s.presetID = *project->export_.presetID;
  s.includesAudio = project->export_.includesAudio;
  s.includeWatermark = project->export_.includeWatermark;
  return s;
}

ExportSheetState ExportSheetState::opening(const DemoProject* project, const std::optional<ExportSettings>& last) {
  ExportSheetState s = opening(project);
  if (!last || !last->presetID) return s;
  s.presetID = *last->presetID;
  s.includesAudio = last->includesAudio;
  s.includeWatermark = last->includeWatermark;
  return s;
}

const ExportPreset& ExportSheetState::preset() const {
  for (const ExportPreset& p : ExportPreset::all())
    if (p.id == presetID) return p;
  return ExportPreset::youtube1080();
}

bool ExportSheetState::isGIF() const { return preset().container == ExportContainer::gif; }

ExportSettings ExportSheetState::settings(const DemoProject* project) const {
  const ExportPreset& p = preset();
  ExportSettings s(p, includeWatermark);
  if (customFPS) s.fps = *customFPS;
  s.includesAudio = includesAudio;
  if (p.container == ExportContainer::gif) {
    // The project's canvas shape; a canvas without both sides falls back to the preset's shape.
    const bool canvasUsable = project && project->canvas.width >= 1 && project->canvas.height >= 1;
    const double a = canvasUsable ? ratioOf(project->canvas) : ratioOf(s.size);
    const double L = static_cast<double>(gifLongEdge);
    const std::int64_t w = a >= 1 ? roundHalfAway(L) : roundHalfAway(a * L);
    const std::int64_t h = a >= 1 ? roundHalfAway(L / a) : roundHalfAway(L);
    s.size = {std::max(evenDown(w), kMinimumGIFSide), std::max(evenDown(h), kMinimumGIFSide)};
    s.includesAudio = false;
  } else if (customSize) {
    s.size = ExportSettings::clampedCustomSize(*customSize, exportSourceSize(project));
  } else if (exportQuality) {
    const double S = static_cast<double>(exportQuality->shortEdge());
    const double a = ratioOf(s.size);
    const std::int64_t w = a >= 1 ? roundHalfAway(a * S) : roundHalfAway(S);
    const std::int64_t h = a >= 1 ? roundHalfAway(S) : roundHalfAway(S / a);
    s.size = {evenDown(w), evenDown(h)};
  }
  return s;
}

void ExportSheetState::choosePreset(const std::string& id) {
  presetID = id;
  customFPS.reset();
  copied = false;
}

std::vector<QualityChoice> ExportSheetState::qualityChips(const DemoProject* project) const {
  std::vector<QualityChoice> chips;
  for (CanvasQuality q : CanvasQuality::available(exportSourceSize(project))) chips.push_back(QualityChoice::of(q));
  const Size2 own = ExportSettings(preset(), includeWatermark).size;
  const std::optional<CanvasQuality> matched = CanvasQuality::matching(own);
  if (!matched || std::ranges::find(chips, QualityChoice::of(*matched)) == chips.end()) {
    const QualityChoice presetChip = QualityChoice::presetOwn(own);
    const auto after = std::ranges::find_if(chips, [&](const QualityChoice& c) { return c.shortSide() > presetChip.shortSide(); });
    chips.insert(after, presetChip);
  }
  chips.push_back(QualityChoice::customSize());
  return chips;
}

QualityChoice ExportSheetState::selectedQuality(const DemoProject* project) const {
  if (customSize) return QualityChoice::customSize();
  const std::vector<QualityChoice> chips = qualityChips(project);
  const auto offered = [&](const QualityChoice& c) { return std::ranges::find(chips, c) != chips.end(); };
  if (exportQuality && offered(QualityChoice::of(*exportQuality))) return QualityChoice::of(*exportQuality);
  const Size2 own = ExportSettings(preset(), includeWatermark).size;
  if (const auto matched = CanvasQuality::matching(own); matched && offered(QualityChoice::of(*matched)))
    return QualityChoice::of(*matched);
  return QualityChoice::presetOwn(own);
}

void ExportSheetState::chooseQuality(const QualityChoice& choice, const DemoProject* project) {
  switch (choice.kind) {
    case QualityChoice::Kind::quality:
      exportQuality = choice.quality;
      customSize.reset();
      return;
    case QualityChoice::Kind::presetSize:
      exportQuality.reset();
      customSize.reset();
      return;
    case QualityChoice::Kind::custom:
      break;
  }
  const Size2 size = settings(project).size;
  customWidth = std::to_string(size.width);
  customHeight = std::to_string(size.height);
  customSize = size;
}

void ExportSheetState::applyCustomSize() {
  const auto width = parseSide(customWidth);
  if (!width) return;
  const auto height = parseSide(customHeight);
  if (!height) return;
  if (*width < kMinimumCustomSide || *height < kMinimumCustomSide) return;
  customSize = Size2{*width, *height};
}

std::int64_t ExportSheetState::frameRate() const { return customFPS.value_or(preset().fps); }

std::vector<std::int64_t> ExportSheetState::frameRates(bool gif) {
  return gif ? std::vector<std::int64_t>{10, 15, 24} : std::vector<std::int64_t>{30, 60};
}

std::string ExportSheetState::sizeNote(const DemoProject* project) const {
  const Size2 size = settings(project).size;
  std::string note = fmt::format("Exports at {} \u00d7 {}", size.width, size.height);
  if (customSize) {
    if (size != customSize->evened()) note += " \u00b7 capped by the recording's resolution";
    return note;
  }
  // A preset's size is written as it stands, also above what the recording holds (the exporter
  // scales the picture up): the note says so rather than suggest a cap that is not applied.
  const Size2 source = exportSourceSize(project);
  if (ScaledSizeText::scalesUp(size, source)) return note + ScaledSizeText::scaledUpNote(source);
  if (CanvasQuality::available(source).size() < CanvasQuality::allCases().size())
    note += " \u00b7 higher needs a higher-resolution recording";
  return note;
}

std::string ExportSheetState::gifNote(const DemoProject* project) const {
  const Size2 size = settings(project).size;
  return fmt::format("Exports at {} \u00d7 {}, loops forever, no sound. Size and frame rate drive the file size most.",
                     size.width, size.height);
}

std::int64_t ExportSheetState::estimatedBytes(const DemoProject* project) const {
  // The intro and outro cards are exported too.
  const double duration = project ? PresentationTime::presentationDuration(*project) : 0;
  return settings(project).estimatedFileSize(duration);
}

std::string ExportSheetState::estimateText(const DemoProject* project) const {
  return ByteCount::fileSize(estimatedBytes(project));
}

std::string ExportSheetState::proposedFileName(const DemoProject* project) const {
  const ExportSettings s = settings(project);
  return FileNameLength::fitted(s.suggestedFileName(project ? project->name : std::string()),
                                "." + std::string(fileExtension(preset().container)));
}

std::vector<LabeledOption<std::int64_t>> gifSizes() {
  return {{480, "Small"}, {720, "Medium"}, {960, "Large"}};
}

}  // namespace vx
