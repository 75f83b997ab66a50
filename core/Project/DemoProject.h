#pragma once
// The whole of one project as one plain value: every setting, every time-anchored list and every
// reference to the recorded media. The application changes it only by replacing it with an edited
// copy and keeps earlier copies as undo snapshots, so copies must stay cheap: the large lists
// (pointer samples, microphone levels, transcript words and envelope, camera faces, redaction
// keyframes) share their storage between copies until one copy changes them.
//
// The operations that cut, trim, speed up and mute the timeline, edit the transcript and place
// title cards are free functions in their own files; this file holds the record, its reading and
// writing, and the operations it defines on itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Metadata/RecordingMetadata.h"
#include "core/Privacy/RedactionScanInfo.h"
#include "core/Privacy/RedactionSettings.h"
#include "core/Privacy/RedactionTrack.h"
#include "core/Project/AudioRole.h"
#include "core/Project/AudioTrack.h"
#include "core/Project/BackgroundStyle.h"
#include "core/Project/CameraDirectorStyle.h"
#include "core/Project/CameraMove.h"
#include "core/Project/CameraPlacement.h"
#include "core/Project/CameraPose.h"
#include "core/Project/CameraSettings.h"
#include "core/Project/CanvasAspect.h"
#include "core/Project/CanvasLayout.h"
#include "core/Project/CanvasQuality.h"
#include "core/Project/CaptionTrack.h"
#include "core/Project/CursorSettings.h"
#include "core/Project/DemoMode.h"
#include "core/Project/ExportSettings.h"
#include "core/Project/FaceSample.h"
#include "core/Project/LayoutCue.h"
#include "core/Project/Overlay.h"
#include "core/Project/SceneBlend.h"
#include "core/Project/SceneLayout.h"
#include "core/Project/ScreenStyle.h"
#include "core/Project/SilenceSpan.h"
#include "core/Project/Timeline.h"
#include "core/Project/TimelineWord.h"
#include "core/Project/TitleCard.h"
#include "core/Project/Transcript.h"
#include "core/Project/VoiceoverPlan.h"
#include "core/Project/ZoomEvent.h"
#include "core/Util/CowVector.h"
#include "core/Util/Date.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/Size2.h"
#include "core/Util/UUID.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct DemoProject {
  static constexpr std::int64_t currentVersion = 1;
  static constexpr Size2 defaultSize{1920, 1080};
  static constexpr std::string_view defaultName = "Untitled Demo";

  // The 37 JSON keys in key order; an agent may patch the document on these keys only.
  static constexpr std::array<std::string_view, 37> fieldNames = {"version",
                                                                  "id",
                                                                  "name",
                                                                  "createdAt",
                                                                  "modifiedAt",
                                                                  "mode",
                                                                  "sourceSize",
                                                                  "canvas",
                                                                  "timeline",
                                                                  "assetDurations",
                                                                  "metadata",
                                                                  "layout",
                                                                  "intro",
                                                                  "outro",
                                                                  "background",
                                                                  "screen",
                                                                  "cursor",
                                                                  "camera",
                                                                  "cameraAsset",
                                                                  "cameraOffset",
                                                                  "layoutCues",
                                                                  "cameraMoves",
                                                                  "cameraFaces",
                                                                  "transcript",
                                                                  "sourceCrop",
                                                                  "zoomEvents",
                                                                  "overlays",
                                                                  "captions",
                                                                  "cameraDirectorStyle",
                                                                  "screenSceneChanges",
                                                                  "audioTracks",
                                                                  "silences",
                                                                  "voiceover",
                                                                  "export",
                                                                  "redactions",
                                                                  "redactionSettings",
                                                                  "redactionScan"};

  // The member values are what a read gives for missing keys, except `id` (here the nil UUID) and
  // the two dates (here the epoch): a read fills those in fresh (see ReadReport).
  std::int64_t version = currentVersion;
  UUID id;
  std::string name{defaultName};
  Date createdAt{};
  Date modifiedAt{};  // stamped by every save, in the copy that is written
  DemoMode mode = DemoMode::desktopApp;
  Size2 sourceSize = defaultSize;  // pixels of the screen recording
  Size2 canvas = defaultSize;      // pixels of the composed picture
  Timeline timeline;
  // Seconds of each asset of the package, by asset name.
  std::map<std::string, double> assetDurations;
  RecordingMetadata metadata;
  CanvasLayout layout;
  std::optional<TitleCard> intro;
  std::optional<TitleCard> outro;
  BackgroundStyle background = defaultBackground();
  ScreenStyle screen;
  CursorSettings cursor;
  CameraSettings camera;
  std::optional<std::string> cameraAsset;  // asset name of the camera recording
  // How much later the camera recording starts than the screen recording.
  double cameraOffset = 0;
  std::vector<LayoutCue> layoutCues;
  std::vector<CameraMove> cameraMoves;
  CowVector<FaceSample> cameraFaces;  // camera-movie time, ascending
  std::optional<Transcript> transcript;
  CameraDirectorStyle cameraDirectorStyle = CameraDirectorStyle::launch;
  // Source times at which the screen picture changes markedly; none until analysed.
  std::optional<std::vector<double>> screenSceneChanges;
  std::optional<NormalizedRect> sourceCrop;  // none: the whole frame
  std::vector<ZoomEvent> zoomEvents;
  std::vector<Overlay> overlays;
  CaptionTrack captions;
  std::vector<AudioTrack> audioTracks;
  std::vector<SilenceSpan> silences;
  std::optional<VoiceoverPlan> voiceover;
  std::vector<RedactionTrack> redactions;
  RedactionSettings redactionSettings;
  std::optional<RedactionScanInfo> redactionScan;
  ExportSettings export_;  // JSON key "export"

  // The style of the seventh built-in background preset, "mesh-warm".
  static BackgroundStyle defaultBackground();

  DemoProject() = default;
  // A new project from a recording; the fields not given start as a read gives them.
  DemoProject(UUID id, std::string name, Date createdAt, Date modifiedAt, DemoMode mode, Size2 sourceSize,
              Size2 canvas, Timeline timeline, std::map<std::string, double> assetDurations,
              RecordingMetadata metadata, CanvasLayout layout, std::optional<TitleCard> intro,
              std::optional<TitleCard> outro, BackgroundStyle background, ScreenStyle screen,
              CursorSettings cursor, CameraSettings camera, std::optional<std::string> cameraAsset,
              std::vector<ZoomEvent> zoomEvents, std::vector<Overlay> overlays, CaptionTrack captions,
              std::vector<AudioTrack> audioTracks, std::vector<SilenceSpan> silences,
              std::optional<VoiceoverPlan> voiceover, ExportSettings exportSettings);
  // The same with the default caption track.
  DemoProject(UUID id, std::string name, Date createdAt, Date modifiedAt, DemoMode mode, Size2 sourceSize,
              Size2 canvas, Timeline timeline, std::map<std::string, double> assetDurations,
              RecordingMetadata metadata, CanvasLayout layout, std::optional<TitleCard> intro,
              std::optional<TitleCard> outro, BackgroundStyle background, ScreenStyle screen,
              CursorSettings cursor, CameraSettings camera, std::optional<std::string> cameraAsset,
              std::vector<ZoomEvent> zoomEvents, std::vector<Overlay> overlays,
              std::vector<AudioTrack> audioTracks, std::vector<SilenceSpan> silences,
              std::optional<VoiceoverPlan> voiceover, ExportSettings exportSettings);

  // --- Reading and writing ---

  // What a read filled in that the stored text did not hold. A document that comes back with any
  // of these differs from its file: its caller should write it back (the package saves it at
  // once), or the next read of the same file makes a different identity, other dates and offset.
  struct ReadReport {
    bool madeNewID = false;              // "id" missing or null: a new random identity
    bool madeCreatedAt = false;          // "createdAt" missing or null: the time of the read
    bool madeModifiedAt = false;         // "modifiedAt" missing or null: the time of the read
    bool estimatedCameraOffset = false;  // no "cameraOffset" key: the legacy estimate (or 0)

    bool differsFromFile() const {
      return madeNewID || madeCreatedAt || madeModifiedAt || estimatedCameraOffset;
    }
    bool operator==(const ReadReport&) const = default;
  };

  // The tolerant reader: every key may be missing or null and takes the reading default; a key
  // that is present but unreadable fails the read with its error and path, except
  // "cameraDirectorStyle", which then reads as `launch`; unknown keys are ignored. Without a
  // "cameraOffset" key the offset is estimated from the asset lengths. `report` (if given) says
  // what was filled in.
  static DemoProject decode(const JSONReader& r, ReadReport* report);
  static DemoProject decode(const JSONReader& r) { return decode(r, nullptr); }
  // Every non-optional field always, optional ones when present, `version` as stored; nothing is
  // normalised. A number JSON cannot hold (not finite) fails the write.
  void encode(JSONWriter& w) const;

  // The text form ("project.json"), read with the reader above.
  struct Read;
  static std::expected<Read, DecodingError> read(std::string_view json);
  std::expected<std::string, EncodingError> write() const;
  // The same in the room of a long-lived `workspace`; the text written is valid until its next use.
  static std::expected<Read, DecodingError> read(std::string_view json, JSONWorkspace& workspace);
  std::expected<std::string_view, EncodingError> write(JSONWorkspace& workspace) const;

  bool operator==(const DemoProject&) const = default;

  // --- Queries ---

  // The timeline's length; title cards not counted.
  double duration() const { return timeline.duration(); }
  // The camera recording's time for source time `t`, never below 0.
  double cameraTime(double forSource) const;
  // `sourceCrop` when both its sides exceed 0.02, else the whole frame.
  NormalizedRect effectiveCrop() const;
  // The cropped screen picture in pixels (halves rounded away from zero), at least 2 × 2.
  Size2 croppedSourceSize() const;
  // The stored duration of `asset`, else the furthest source end of the clips that show it, else 0.
  double sourceDuration(std::string_view asset) const;
  // The first track of `role` in list order, or none.
  const AudioTrack* audioTrack(AudioRole role) const;
  // For a document stored without "cameraOffset": how much shorter the camera file is than the
  // first microphone clip's file, accepted only between 0.05 and 4 s (both exclusive).
  std::optional<double> estimatedLegacyCameraOffset() const;
  // The transcript's words that play on the timeline, in transcript order, with their timeline
  // ranges; empty without a transcript.
  std::vector<TimelineWord> timelineWords() const;

  // --- Changes ---

  // Replaces the first track of the same role in place, else appends.
  void upsertAudioTrack(AudioTrack track);
  // Removes the automatic zoom events, overlays and camera moves; nothing else.
  void clearAutomaticEdits();

  // --- Scenes and layout cues ---

  // The scene where no cue applies, from the layout and the camera settings.
  SceneLayout baseScene() const;
  // Expresses `scene` in the layout and the camera switches.
  void setBaseScene(SceneLayout scene);
  // The scenes blending at timeline time `t`. Called for every frame.
  SceneBlend sceneBlend(double at) const;
  // `layout` when it is split, else the split suggested for the canvas.
  CanvasLayout effectiveSplit() const;
  bool usesSplit() const;
  // Whether the camera movie has to be opened at all.
  bool usesCamera() const;

  // --- Camera moves ---

  CameraPose baseCameraPose() const { return {camera.placement, camera.position}; }
  bool hasCameraMoves() const { return !cameraMoves.empty(); }
  // The poses blending at timeline time `t`. Called for every frame.
  CameraPoseBlend cameraPoseBlend(double at) const;
  // Where the move `id` may be put near `proposed`, kept clear of its neighbours.
  double clampedMoveTime(const UUID& id, double proposed) const;
  // Adds a hand-made move holding the pose in force at `t`; gives its id.
  UUID addCameraMove(double at);
  // Puts the bubble at `position` from `t` on, reusing a move already there.
  void upsertCameraMove(double at, UnitPoint2 position);
  void retimeCameraMove(const UUID& id, double to);
  void setCameraMovePlacement(const UUID& id, CameraPlacement placement);
  void removeCameraMove(const UUID& id);

  // --- Canvas ---

  // A new shape at the canvas's short edge; the export takes the size, `fit` and no preset.
  void setCanvasAspect(const CanvasAspect& aspect);
  // A new short edge keeping the canvas's shape; the export takes the size and no preset.
  void setCanvasQuality(CanvasQuality quality);
  // The share of the canvas that the recording covers when fitted inside it.
  double contentCoverage() const;
};

// A document read from text, with what the read filled in.
struct DemoProject::Read {
  DemoProject project;
  ReadReport report;
};

}  // namespace vx

template <>
struct std::hash<vx::DemoProject> {
  std::size_t operator()(const vx::DemoProject& project) const noexcept;
};
