#pragma once
// Documents for the timeline's tests: one of every lane item at known times.

#include <string>
#include <vector>

#include "core/Privacy/RedactionTrack.h"
#include "core/Project/DemoProject.h"

namespace vx::timeline_fixtures {

inline Overlay overlayOf(OverlayKind kind, double start, double duration, bool isAutomatic = false) {
  return Overlay(UUID::random(), std::move(kind), start, duration, {0.5, 0.5}, 0.05, RGBAColor::white(),
                 std::nullopt, OverlayAnimation::fade, OverlayAnimation::fade, 0.2, isAutomatic);
}

inline ZoomEvent zoomOf(double start, double duration, bool isAutomatic = false) {
  ZoomEvent z;
  z.id = UUID::random();
  z.start = start;
  z.duration = duration;
  z.rampIn = 0.5;
  z.rampOut = 0.5;
  z.scale = 2;
  z.isAutomatic = isAutomatic;
  return z;
}

inline RedactionTrack trackOf(double start, double end, std::optional<std::string> asset = "recording.mov",
                              bool enabled = true) {
  return RedactionTrack(UUID::random(), SensitiveKind::email, "a•••@b.c", "hash", std::move(asset), start, end,
                        {{start, {0.1, 0.1, 0.2, 0.05}}}, RedactionStyle::mask, enabled, true);
}

inline AudioClip clipOf(const std::string& asset, double start, double sourceStart, double duration) {
  return AudioClip(UUID::random(), asset, start, sourceStart, duration, 1, 0, 0, 1);
}

// Twenty seconds of screen in one clip, a camera with two automatic cuts and a move, a zoom, a
// title, a blur region, a redaction, two captions, a microphone, a voiceover and two music tracks.
inline DemoProject everyLane() {
  DemoProject p;
  p.id = UUID::random();
  p.name = "Every lane";
  p.timeline = Timeline("recording.mov", 20);
  p.assetDurations = {{"recording.mov", 20}, {"camera.mov", 20}, {"microphone.m4a", 20},
                      {"voice.m4a", 4},      {"music.m4a", 30},  {"music2.m4a", 30}};
  p.cameraAsset = "camera.mov";
  p.layoutCues = {LayoutCue(UUID::random(), 5, SceneLayout::overlay, true, "Speaking"),
                  LayoutCue(UUID::random(), 12, SceneLayout::split, true)};
  p.cameraMoves = {CameraMove(UUID::random(), 8, CameraPlacement::bottomRight, std::nullopt, true)};
  p.zoomEvents = {zoomOf(2, 3, true)};
  p.overlays = {overlayOf(OverlayKind::title("Hello"), 1, 2, true), overlayOf(OverlayKind::blur({0.1, 0.1, 0.2, 0.2}, 12), 6, 3)};
  p.redactions = {trackOf(10, 14)};
  p.silences = {{UUID::random(), 15, 2.5, false}};
  p.captions.isEnabled = true;
  p.captions.cues.mutate() = {CaptionCue(UUID::random(), 0.5, 2, "Hello there", {{"Hello", 0.5, 1}, {"there", 1, 1.5}}),
                              CaptionCue(UUID::random(), 3, 2, "Welcome", {})};
  p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone, {clipOf("microphone.m4a", 0, 0, 20)}),
                   AudioTrack(UUID::random(), AudioRole::voiceover, {clipOf("voice.m4a", 4, 0, 4)}),
                   AudioTrack(UUID::random(), AudioRole::music, {clipOf("music.m4a", 0, 5, 10)}),
                   AudioTrack(UUID::random(), AudioRole::music, {clipOf("music2.m4a", 2, 0, 6)})};
  return p;
}

inline TitleCard introOf(double seconds) {
  return TitleCard("Welcome", "", seconds, TitleCard::kDefaultBackground, RGBAColor::white(), 0.1,
                   OverlayAnimation::fade);
}

}  // namespace vx::timeline_fixtures
