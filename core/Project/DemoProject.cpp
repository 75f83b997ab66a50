#include "core/Project/DemoProject.h"

#include <algorithm>
#include <cmath>

#include "core/Metadata/Hashing.h"
#include "core/Project/BackgroundPreset.h"
#include "core/Project/CameraMoveMath.h"
#include "core/Project/CanvasMath.h"
#include "core/Project/SceneMath.h"
#include "core/Util/CheckedMath.h"

namespace vx {

namespace {

// A crop side must exceed this to count; a thinner crop is a slip of the mouse.
constexpr double kMinimumCropSide = 0.02;
// The cropped picture is never smaller than 2 × 2 pixels.
constexpr std::int64_t kMinimumCroppedSide = 2;
// Sizes stay exact integers in doubles, which is how agents receive them.
constexpr std::int64_t kLargestExactInteger = std::int64_t{1} << 53;
// The legacy camera offset is believed only inside this window (both ends exclusive).
constexpr double kLegacyOffsetMinimum = 0.05;
constexpr double kLegacyOffsetMaximum = 4;
// A word's end is mapped this much early, so a word that ends on a cut still finds its clip.
constexpr double kWordEndLead = 0.001;
constexpr double kMinimumWordDuration = 0.02;

std::int64_t croppedSide(std::int64_t side, double fraction) {
  const double pixels = static_cast<double>(side) * fraction;
  return CheckedMath::roundToInt64(pixels, kMinimumCroppedSide, kLargestExactInteger);
}

}  // namespace

BackgroundStyle DemoProject::defaultBackground() { return BackgroundPreset::all()[6].style; }

DemoProject::DemoProject(UUID id, std::string name, Date createdAt, Date modifiedAt, DemoMode mode,
                         Size2 sourceSize, Size2 canvas, Timeline timeline,
                         std::map<std::string, double> assetDurations, RecordingMetadata metadata,
                         CanvasLayout layout, std::optional<TitleCard> intro, std::optional<TitleCard> outro,
                         BackgroundStyle background, ScreenStyle screen, CursorSettings cursor,
                         CameraSettings camera, std::optional<std::string> cameraAsset,
                         std::vector<ZoomEvent> zoomEvents, std::vector<Overlay> overlays,
                         CaptionTrack captions, std::vector<AudioTrack> audioTracks,
                         std::vector<SilenceSpan> silences, std::optional<VoiceoverPlan> voiceover,
                         ExportSettings exportSettings)
    : id(id),
      name(std::move(name)),
      createdAt(createdAt),
      modifiedAt(modifiedAt),
      mode(mode),
      sourceSize(sourceSize),
      canvas(canvas),
      timeline(std::move(timeline)),
      assetDurations(std::move(assetDurations)),
      metadata(std::move(metadata)),
      layout(layout),
      intro(std::move(intro)),
      outro(std::move(outro)),
      background(std::move(background)),
      screen(screen),
      cursor(cursor),
      camera(std::move(camera)),
      cameraAsset(std::move(cameraAsset)),
      zoomEvents(std::move(zoomEvents)),
      overlays(std::move(overlays)),
      captions(std::move(captions)),
      audioTracks(std::move(audioTracks)),
      silences(std::move(silences)),
      voiceover(std::move(voiceover)),
      export_(std::move(exportSettings)) {}

DemoProject::DemoProject(UUID id, std::string name, Date createdAt, Date modifiedAt, DemoMode mode,
                         Size2 sourceSize, Size2 canvas, Timeline timeline,
                         std::map<std::string, double> assetDurations, RecordingMetadata metadata,
                         CanvasLayout layout, std::optional<TitleCard> intro, std::optional<TitleCard> outro,
                         BackgroundStyle background, ScreenStyle screen, CursorSettings cursor,
                         CameraSettings camera, std::optional<std::string> cameraAsset,
                         std::vector<ZoomEvent> zoomEvents, std::vector<Overlay> overlays,
                         std::vector<AudioTrack> audioTracks, std::vector<SilenceSpan> silences,
                         std::optional<VoiceoverPlan> voiceover, ExportSettings exportSettings)
    : DemoProject(id, std::move(name), createdAt, modifiedAt, mode, sourceSize, canvas, std::move(timeline),
                  std::move(assetDurations), std::move(metadata), layout, std::move(intro), std::move(outro),
                  std::move(background), screen, cursor, std::move(camera), std::move(cameraAsset),
                  std::move(zoomEvents), std::move(overlays), CaptionTrack{}, std::move(audioTracks),
                  std::move(silences), std::move(voiceover), std::move(exportSettings)) {}

// --- Queries ---

double DemoProject::cameraTime(double forSource) const {
  const double t = forSource - cameraOffset;
  return t > 0 ? t : 0;
}

NormalizedRect DemoProject::effectiveCrop() const {
  if (sourceCrop && sourceCrop->width > kMinimumCropSide && sourceCrop->height > kMinimumCropSide) {
    return *sourceCrop;
  }
  return {0, 0, 1, 1};
}

Size2 DemoProject::croppedSourceSize() const {
  const NormalizedRect crop = effectiveCrop();
  return {croppedSide(sourceSize.width, crop.width), croppedSide(sourceSize.height, crop.height)};
}

double DemoProject::sourceDuration(std::string_view asset) const {
  if (const auto stored = assetDurations.find(std::string(asset)); stored != assetDurations.end()) {
    return stored->second;
  }
  std::optional<double> furthest;
  for (const VideoClip& clip : timeline.clips) {
    if (clip.asset != asset) continue;
    const double end = clip.sourceStart + clip.sourceSpan();
    if (!furthest || end > *furthest) furthest = end;
  }
  return furthest.value_or(0);
}

const AudioTrack* DemoProject::audioTrack(AudioRole role) const {
  const auto it = std::find_if(audioTracks.begin(), audioTracks.end(),
                               [role](const AudioTrack& track) { return track.role == role; });
  return it == audioTracks.end() ? nullptr : &*it;
}

std::optional<double> DemoProject::estimatedLegacyCameraOffset() const {
  if (!cameraAsset) return std::nullopt;
  const auto cameraLength = assetDurations.find(*cameraAsset);
  if (cameraLength == assetDurations.end()) return std::nullopt;
  const AudioTrack* microphone = audioTrack(AudioRole::microphone);
  if (!microphone || microphone->clips.empty()) return std::nullopt;
  const AudioClip& clip = microphone->clips.front();
  if (clip.sourceStart != 0) return std::nullopt;
  const auto microphoneLength = assetDurations.find(clip.asset);
  if (microphoneLength == assetDurations.end()) return std::nullopt;
  const double d = microphoneLength->second - cameraLength->second;
  if (d > kLegacyOffsetMinimum && d < kLegacyOffsetMaximum) return d;
  return std::nullopt;
}

std::vector<TimelineWord> DemoProject::timelineWords() const {
  std::vector<TimelineWord> placed;
  if (!transcript) return placed;
  for (const TranscriptWord& word : transcript->words) {
    const auto clip = std::find_if(timeline.clips.begin(), timeline.clips.end(), [&](const VideoClip& c) {
      return c.sourceStart <= word.start && word.start < c.sourceStart + c.sourceSpan();
    });
    if (clip == timeline.clips.end()) continue;
    const auto end = timeline.timelineTime(std::max(word.start, word.end - kWordEndLead));
    if (!end) continue;
    const double start = clip->start + (word.start - clip->sourceStart) / clip->speed;
    placed.push_back({word, {start, std::max(kMinimumWordDuration, *end - start)}});
  }
  return placed;
}

// --- Changes ---

void DemoProject::upsertAudioTrack(AudioTrack track) {
  const auto it = std::find_if(audioTracks.begin(), audioTracks.end(),
                               [&](const AudioTrack& existing) { return existing.role == track.role; });
  if (it == audioTracks.end()) {
    audioTracks.push_back(std::move(track));
  } else {
    *it = std::move(track);
  }
}

void DemoProject::clearAutomaticEdits() {
  std::erase_if(zoomEvents, [](const ZoomEvent& zoom) { return zoom.isAutomatic; });
  std::erase_if(overlays, [](const Overlay& overlay) { return overlay.isAutomatic; });
  std::erase_if(cameraMoves, [](const CameraMove& move) { return move.isAutomatic; });
}

// --- Scenes and layout cues ---

SceneLayout DemoProject::baseScene() const {
  return SceneMath::baseScene(layout, camera.isEnabled, camera.fillsCanvas);
}

void DemoProject::setBaseScene(SceneLayout scene) {
  const SceneMath::SceneFields fields = SceneMath::fields(scene, layout, canvas);
  layout = fields.layout;
  camera.isEnabled = fields.cameraEnabled;
  camera.fillsCanvas = fields.cameraFillsCanvas;
}

SceneBlend DemoProject::sceneBlend(double at) const { return SceneMath::blend(layoutCues, baseScene(), at); }

CanvasLayout DemoProject::effectiveSplit() const { return SceneMath::effectiveSplit(layout, canvas); }

bool DemoProject::usesSplit() const { return SceneMath::usesSplit(layout, layoutCues); }

bool DemoProject::usesCamera() const {
  return SceneMath::usesCamera(cameraAsset.has_value(), layout, camera.isEnabled, layoutCues);
}

// --- Camera moves ---

CameraPoseBlend DemoProject::cameraPoseBlend(double at) const {
  return CameraMoveMath::poseBlend(cameraMoves, baseCameraPose(), at);
}

double DemoProject::clampedMoveTime(const UUID& id, double proposed) const {
  return CameraMoveMath::clampedMoveTime(cameraMoves, id, proposed, duration());
}

UUID DemoProject::addCameraMove(double at) {
  return CameraMoveMath::add(cameraMoves, at, duration(), baseCameraPose());
}

void DemoProject::upsertCameraMove(double at, UnitPoint2 position) {
  CameraMoveMath::upsert(cameraMoves, at, position, duration());
}

void DemoProject::retimeCameraMove(const UUID& id, double to) {
  CameraMoveMath::retime(cameraMoves, id, to, duration());
}

void DemoProject::setCameraMovePlacement(const UUID& id, CameraPlacement placement) {
  CameraMoveMath::setPlacement(cameraMoves, id, placement);
}

void DemoProject::removeCameraMove(const UUID& id) { CameraMoveMath::remove(cameraMoves, id); }

// --- Canvas ---

void DemoProject::setCanvasAspect(const CanvasAspect& aspect) {
  canvas = CanvasMath::resizedToAspect(canvas, sourceSize, aspect);
  export_.size = canvas;
  export_.fit = ContentFit::fit;
  export_.presetID.reset();
}

void DemoProject::setCanvasQuality(CanvasQuality quality) {
  canvas = CanvasMath::resizedToQuality(canvas, sourceSize, quality);
  export_.size = canvas;
  export_.presetID.reset();
}

double DemoProject::contentCoverage() const { return CanvasMath::contentCoverage(canvas, sourceSize); }

}  // namespace vx

namespace {

template <class Range>
void combineEach(std::size_t& seed, const Range& items) {
  using Item = std::decay_t<decltype(*std::begin(items))>;
  vx::Hashing::combine(seed, std::size(items));
  for (const Item& item : items) vx::Hashing::combine(seed, std::hash<Item>{}(item));
}

template <class T>
std::size_t hashOptional(const std::optional<T>& value) {
  return value ? std::hash<T>{}(*value) + 1 : 0;
}

std::size_t hashDate(vx::Date date) { return std::hash<std::int64_t>{}(date.time_since_epoch().count()); }

}  // namespace

std::size_t std::hash<vx::DemoProject>::operator()(const vx::DemoProject& p) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<std::int64_t>{}(p.version);
  combine(seed, std::hash<vx::UUID>{}(p.id));
  combine(seed, ofText(p.name));
  combine(seed, hashDate(p.createdAt));
  combine(seed, hashDate(p.modifiedAt));
  combine(seed, std::hash<vx::DemoMode>{}(p.mode));
  combine(seed, std::hash<vx::Size2>{}(p.sourceSize));
  combine(seed, std::hash<vx::Size2>{}(p.canvas));
  combine(seed, std::hash<vx::Timeline>{}(p.timeline));
  combine(seed, p.assetDurations.size());
  for (const auto& [asset, seconds] : p.assetDurations) {
    combine(seed, ofText(asset));
    combine(seed, ofDouble(seconds));
  }
  combine(seed, std::hash<vx::RecordingMetadata>{}(p.metadata));
  combine(seed, std::hash<vx::CanvasLayout>{}(p.layout));
  combine(seed, hashOptional(p.intro));
  combine(seed, hashOptional(p.outro));
  combine(seed, std::hash<vx::BackgroundStyle>{}(p.background));
  combine(seed, std::hash<vx::ScreenStyle>{}(p.screen));
  combine(seed, std::hash<vx::CursorSettings>{}(p.cursor));
  combine(seed, std::hash<vx::CameraSettings>{}(p.camera));
  combine(seed, p.cameraAsset ? ofText(*p.cameraAsset) + 1 : 0);
  combine(seed, ofDouble(p.cameraOffset));
  combineEach(seed, p.layoutCues);
  combineEach(seed, p.cameraMoves);
  combineEach(seed, p.cameraFaces);
  combine(seed, hashOptional(p.transcript));
  combine(seed, std::hash<vx::CameraDirectorStyle>{}(p.cameraDirectorStyle));
  if (p.screenSceneChanges) {
    combine(seed, p.screenSceneChanges->size() + 1);
    for (double t : *p.screenSceneChanges) combine(seed, ofDouble(t));
  } else {
    combine(seed, 0);
  }
  combine(seed, hashOptional(p.sourceCrop));
  combineEach(seed, p.zoomEvents);
  combineEach(seed, p.overlays);
  combine(seed, std::hash<vx::CaptionTrack>{}(p.captions));
  combineEach(seed, p.audioTracks);
  combineEach(seed, p.silences);
  combine(seed, hashOptional(p.voiceover));
  combineEach(seed, p.redactions);
  combine(seed, std::hash<vx::RedactionSettings>{}(p.redactionSettings));
  combine(seed, hashOptional(p.redactionScan));
  combine(seed, std::hash<vx::ExportSettings>{}(p.export_));
  return seed;
}
