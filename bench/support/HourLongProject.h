#pragma once
// A project at the size of a one-hour recording, as Auto Polish, transcription, face tracking and a
// privacy scan leave it, for the benchmarks of whatever handles whole documents.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"

namespace vx::bench {

constexpr double kHour = 3600;

inline std::vector<CursorSample> pointerPath(double phase) {
  std::vector<CursorSample> samples;
  for (int i = 0; i < 60 * 3600; ++i) {
    const double t = i / 60.0;
    samples.push_back({t, {0.5 + 0.4 * std::sin(t * 0.7 + phase), 0.5 + 0.4 * std::cos(t * 1.3)}});
  }
  return samples;
}

inline DemoProject hourLongProject() {
  DemoProject p;
  p.id = UUID::random();
  p.name = "An hour of demo";
  p.timeline = Timeline("recording.mov", kHour);
  p.assetDurations = {{"recording.mov", kHour}, {"camera.mov", kHour}, {"microphone.m4a", kHour}};
  p.cameraAsset = "camera.mov";

  p.metadata.duration = kHour;
  p.metadata.cursorSamples = pointerPath(0);
  p.metadata.rawCursorSamples = CowVector<CursorSample>(pointerPath(0.1));
  std::vector<ClickEvent> clicks;
  for (int i = 0; i < 1200; ++i)
    clicks.emplace_back(UUID::random(), i * 3.0, UnitPoint2{0.3, 0.6}, MouseButton::left);
  p.metadata.clicks = clicks;
  std::vector<KeystrokeEvent> keys;
  for (int i = 0; i < 9000; ++i)
    keys.emplace_back(UUID::random(), i * 0.4, std::vector<std::string>{"•"}, false);
  p.metadata.keystrokes = keys;
  std::vector<float> levels(36'000);
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = 0.1f + 0.05f * static_cast<float>(i % 7);
  p.metadata.micLevels = levels;

  std::vector<TranscriptWord> words;
  for (int i = 0; i < 9000; ++i) words.emplace_back(UUID::random(), "word", i * 0.4, i * 0.4 + 0.3, 0.9f);
  std::vector<std::uint8_t> envelope(360'000);
  for (std::size_t i = 0; i < envelope.size(); ++i) envelope[i] = static_cast<std::uint8_t>(i * 31);
  p.transcript = Transcript(std::move(words), {}, "en_US", {}, std::move(envelope));

  std::vector<FaceSample> faces;
  for (int i = 0; i < 18'000; ++i) faces.push_back({i * 0.2, {0.3, 0.2, 0.3, 0.4}, 0.1, -0.05});
  p.cameraFaces = faces;

  for (int i = 0; i < 400; ++i) {
    ZoomEvent zoom;
    zoom.id = UUID::random();
    zoom.start = i * 9.0;
    zoom.isAutomatic = true;
    p.zoomEvents.push_back(zoom);
  }
  for (int i = 0; i < 300; ++i) {
    p.overlays.push_back(Overlay(UUID::random(), OverlayKind::keycap({"⌘", "S"}), i * 12.0, 1.2, {0.5, 0.85},
                                 0.05, RGBAColor::white(), std::nullopt, OverlayAnimation::scale,
                                 OverlayAnimation::fade, 0.2, true));
  }
  for (int i = 0; i < 1500; ++i) {
    p.captions.cues.mutate().push_back(
        CaptionCue(UUID::random(), i * 2.4, 2.3, "a line of words spoken here",
                   {{"a", i * 2.4, i * 2.4 + 0.3}, {"line", i * 2.4 + 0.3, i * 2.4 + 0.6}}));
  }
  for (int i = 0; i < 300; ++i) p.silences.push_back({UUID::random(), i * 12.0 + 5, 0.8, i % 2 == 0});
  for (int i = 0; i < 60; ++i)
    p.layoutCues.push_back(LayoutCue(UUID::random(), i * 60.0, SceneLayout::overlay, true));
  for (int i = 0; i < 50; ++i) {
    std::vector<RedactionKeyframe> keyframes;
    for (int k = 0; k < 200; ++k) keyframes.push_back({i * 70.0 + k * 0.25, {0.1, 0.2, 0.3, 0.04}});
    p.redactions.push_back(RedactionTrack(UUID::random(), SensitiveKind::email, "a•••@b.c", "hash",
                                          "recording.mov", i * 70.0, i * 70.0 + 50, std::move(keyframes),
                                          RedactionStyle::mask, true, true));
  }
  std::vector<double> changes;
  for (int i = 0; i < 700; ++i) changes.push_back(i * 5.1);
  p.screenSceneChanges = changes;
  return p;
}

// The same hour as the timeline sees it at its most crowded: 300 clips, 2,000 silences, 1,500
// caption cues, 500 redaction tracks, 400 zooms, 300 overlays and 100 camera moves, with the
// microphone and a music bed.
inline DemoProject crowdedHourLongProject() {
  DemoProject p = hourLongProject();
  std::vector<VideoClip> clips;
  for (int i = 0; i < 300; ++i)
    clips.push_back(VideoClip(UUID::random(), "recording.mov", i * 12.0, i * 12.0, 12, 1, 0, i % 17 == 0));
  p.timeline.clips = clips;
  p.silences.clear();
  for (int i = 0; i < 2000; ++i) p.silences.push_back({UUID::random(), i * 1.8 + 0.4, 0.6, i % 3 == 0});
  std::vector<RedactionTrack> tracks = p.redactions;
  for (int i = static_cast<int>(tracks.size()); i < 500; ++i) {
    tracks.push_back(RedactionTrack(UUID::random(), SensitiveKind::apiKey, "sk-•••", "hash", "recording.mov",
                                    i * 7.0, i * 7.0 + 9, {{i * 7.0, {0.2, 0.3, 0.25, 0.03}}}, RedactionStyle::mask,
                                    i % 5 != 0, true));
  }
  p.redactions = std::move(tracks);
  for (int i = 0; i < 100; ++i)
    p.cameraMoves.push_back(CameraMove(UUID::random(), i * 36.0 + 3, CameraPlacement::bottomRight));
  p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone,
                              {AudioClip(UUID::random(), "microphone.m4a", 0, 0, kHour, 1, 0, 0, 1)}),
                   AudioTrack(UUID::random(), AudioRole::music,
                              {AudioClip(UUID::random(), "music.m4a", 0, 0, kHour, 0.4, 0.8, 1.2, 1)})};
  p.assetDurations["music.m4a"] = kHour;
  return p;
}

}  // namespace vx::bench
