// Reading and writing the project document: the tolerant reader with its defaults and legacy
// fix-ups, and the writer.

#include <chrono>

#include "core/Project/DemoProject.h"
#include "core/Project/DocumentLimits.h"

namespace vx {

DemoProject DemoProject::decode(const JSONReader& r, ReadReport* report) {
  DemoProject p;
  ReadReport made;
  const Date now = nowToTheMillisecond();

  // Keys are read in this order so that the first unreadable one is the error reported.
  p.version = r.value<std::int64_t>("version", currentVersion);
  if (auto id = r.optional<UUID>("id")) {
    p.id = *id;
  } else {
    p.id = UUID::random();
    made.madeNewID = true;
  }
  p.name = r.value<std::string>("name", std::string(defaultName));
  if (auto date = r.optional<Date>("createdAt")) {
    p.createdAt = *date;
  } else {
    p.createdAt = now;
    made.madeCreatedAt = true;
  }
  if (auto date = r.optional<Date>("modifiedAt")) {
    p.modifiedAt = *date;
  } else {
    p.modifiedAt = now;
    made.madeModifiedAt = true;
  }
  p.mode = r.value<DemoMode>("mode", DemoMode::desktopApp);
  p.sourceSize = r.value<Size2>("sourceSize", defaultSize);
  p.canvas = r.value<Size2>("canvas", defaultSize);
  p.timeline = r.value<Timeline>("timeline", {});
  p.assetDurations = r.value<std::map<std::string, double>>("assetDurations", {});
  p.metadata = r.value<RecordingMetadata>("metadata", {});
  p.layout = r.value<CanvasLayout>("layout", CanvasLayout::single());
  p.intro = r.optional<TitleCard>("intro");
  p.outro = r.optional<TitleCard>("outro");
  if (auto background = r.optional<BackgroundStyle>("background")) p.background = std::move(*background);
  p.screen = r.value<ScreenStyle>("screen", {});
  p.cursor = r.value<CursorSettings>("cursor", {});
  p.camera = r.value<CameraSettings>("camera", {});
  p.cameraAsset = r.optional<std::string>("cameraAsset");
  p.layoutCues = r.value<std::vector<LayoutCue>>("layoutCues", {});
  p.cameraMoves = r.value<std::vector<CameraMove>>("cameraMoves", {});
  p.cameraFaces = r.value<CowVector<FaceSample>>("cameraFaces", {});
  // Present with null reads as 0 and, like any present value, is never estimated.
  const bool hasCameraOffset = r.hasKey("cameraOffset");
  p.cameraOffset = r.value<double>("cameraOffset", 0);
  p.transcript = r.optional<Transcript>("transcript");
  // A style this version does not know is no reason to refuse the whole project.
  p.cameraDirectorStyle = tolerantCameraDirectorStyle(r["cameraDirectorStyle"]);
  p.screenSceneChanges = r.optional<std::vector<double>>("screenSceneChanges");
  p.sourceCrop = r.optional<NormalizedRect>("sourceCrop");
  p.zoomEvents = r.value<std::vector<ZoomEvent>>("zoomEvents", {});
  p.overlays = r.value<std::vector<Overlay>>("overlays", {});
  p.captions = r.value<CaptionTrack>("captions", {});
  p.audioTracks = r.value<std::vector<AudioTrack>>("audioTracks", {});
  p.silences = r.value<std::vector<SilenceSpan>>("silences", {});
  p.voiceover = r.optional<VoiceoverPlan>("voiceover");
  p.redactions = r.value<std::vector<RedactionTrack>>("redactions", {});
  p.redactionSettings = r.value<RedactionSettings>("redactionSettings", {});
  p.redactionScan = r.optional<RedactionScanInfo>("redactionScan");
  p.export_ = r.value<ExportSettings>("export", {});

  // Documents from before the offset was stored: every write includes the key, so this runs at
  // most once per document.
  if (!hasCameraOffset) {
    p.cameraOffset = p.estimatedLegacyCameraOffset().value_or(0);
    made.estimatedCameraOffset = true;
  }
  if (report) *report = made;
  return p;
}

void DemoProject::encode(JSONWriter& w) const {
  w.set("version", version);
  w.set("id", id);
  w.set("name", name);
  w.set("createdAt", createdAt);
  w.set("modifiedAt", modifiedAt);
  w.set("mode", mode);
  w.set("sourceSize", sourceSize);
  w.set("canvas", canvas);
  w.set("timeline", timeline);
  w.set("assetDurations", assetDurations);
  w.set("metadata", metadata);
  w.set("layout", layout);
  w.set("intro", intro);
  w.set("outro", outro);
  w.set("background", background);
  w.set("screen", screen);
  w.set("cursor", cursor);
  w.set("camera", camera);
  w.set("cameraAsset", cameraAsset);
  w.set("cameraOffset", cameraOffset);
  w.set("layoutCues", layoutCues);
  w.set("cameraMoves", cameraMoves);
  w.set("cameraFaces", cameraFaces);
  w.set("transcript", transcript);
  w.set("sourceCrop", sourceCrop);
  w.set("zoomEvents", zoomEvents);
  w.set("overlays", overlays);
  w.set("captions", captions);
  w.set("cameraDirectorStyle", cameraDirectorStyle);
  w.set("screenSceneChanges", screenSceneChanges);
  w.set("audioTracks", audioTracks);
  w.set("silences", silences);
  w.set("voiceover", voiceover);
  w.set("export", export_);
  w.set("redactions", redactions);
  w.set("redactionSettings", redactionSettings);
  w.set("redactionScan", redactionScan);
}

namespace {

std::expected<DemoProject::Read, DecodingError> readParsed(std::expected<ParsedJSON, DecodingError> parsed) {
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  DecodeState state;
  const JSONReader root = parsed->reader(&state);
  DemoProject::Read result;
  if (root.isMissing()) {
    root.failValueNotFound(JSONCoding<DemoProject>::typeName);
  } else if (!root.isObject()) {
    root.failTypeMismatch(JSONCoding<DemoProject>::typeName);
  } else if (auto excess = DocumentLimits::excess(root)) {
    return std::unexpected(std::move(*excess));
  } else {
    result.project = DemoProject::decode(root, &result.report);
  }
  if (state.error) return std::unexpected(std::move(*state.error));
  return result;
}

}  // namespace

std::expected<DemoProject::Read, DecodingError> DemoProject::read(std::string_view json) {
  return readParsed(ParsedJSON::parse(json));
}

std::expected<DemoProject::Read, DecodingError> DemoProject::read(std::string_view json,
                                                                  JSONWorkspace& workspace) {
  return readParsed(ParsedJSON::parse(json, workspace));
}

std::expected<std::string, EncodingError> DemoProject::write() const { return encodeJSON(*this); }

std::expected<std::string_view, EncodingError> DemoProject::write(JSONWorkspace& workspace) const {
  return encodeJSON(*this, workspace);
}

}  // namespace vx
