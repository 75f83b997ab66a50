#pragma once
// A small project in which every field differs from its reading default and every optional field
// is present, for the document tests. Times and positions are binary fractions, so the writer's
// rounding of pointer samples keeps them exact.

#include <chrono>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"

namespace vx::testing {

inline Date fixtureDate(std::int64_t milliseconds) { return Date(std::chrono::milliseconds(milliseconds)); }

inline DemoProject fullDocument() {
  DemoProject p;
  p.version = 3;
  p.id = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  p.name = "Sales demo";
  p.createdAt = fixtureDate(1'700'000'000'125);
  p.modifiedAt = fixtureDate(1'700'000'360'500);
  p.mode = DemoMode::terminal;
  p.sourceSize = {2880, 1800};
  p.canvas = {1080, 1920};
  p.timeline = Timeline({VideoClip(UUID::random(), "recording.mov", 0, 0, 4, 1, 0, false),
                         VideoClip(UUID::random(), "recording.mov", 4, 6, 2, 2, 0.25, true)});
  p.assetDurations = {{"recording.mov", 12.5}, {"camera.mov", 11}, {"microphone.m4a", 12}};

  p.metadata.duration = 12.5;
  p.metadata.captureSize = {1440, 900};
  p.metadata.cursorSamples =
      CowVector<CursorSample>({{0.5, {0.25, 0.5}}, {1, {0.5, 0.75}, CursorKind::arrow}});
  p.metadata.rawCursorSamples = CowVector<CursorSample>({{0.5, {0.125, 0.5}}});
  p.metadata.clicks = CowVector<ClickEvent>({ClickEvent(UUID::random(), 1.5, {0.5, 0.5}, MouseButton::left)});
  p.metadata.keystrokes = CowVector<KeystrokeEvent>({KeystrokeEvent(UUID::random(), 2, {"⌘", "S"}, true)});
  p.metadata.appSpans = {{0, 12.5, "org.example.editor", "Editor"}};
  p.metadata.micLevels = CowVector<float>({0.25f, 0.5f});
  p.metadata.health.framesWritten = 750;

  p.layout = CanvasLayout::split(SplitArrangement::cameraLeft, 0.4);
  p.intro = TitleCard("Hello", "a demo", 2, TitleCard::kDefaultBackground, RGBAColor::white(), 0.1,
                      OverlayAnimation::fade);
  p.outro = TitleCard("Thanks", "", 1.5, TitleCard::kDefaultBackground, RGBAColor::white(), 0.125,
                      OverlayAnimation::none);
  p.background = BackgroundStyle::solid({0.25, 0.5, 0.75, 1});
  p.screen.padding = 0.125;
  p.cursor.size = 2;
  p.camera.isEnabled = true;
  p.cameraAsset = "camera.mov";
  p.cameraOffset = 0.75;
  p.layoutCues = {LayoutCue(UUID::random(), 1, SceneLayout::cameraOnly, true, "hook")};
  p.cameraMoves = {CameraMove(UUID::random(), 2, CameraPlacement::topLeft, UnitPoint2{0.25, 0.25}, true)};
  p.cameraFaces = CowVector<FaceSample>({{0.5, {0.25, 0.25, 0.5, 0.5}, 0.125, -0.25}});

  Transcript transcript;
  transcript.words = CowVector<TranscriptWord>({TranscriptWord(UUID::random(), "Hello,", 0.5, 1, 0.75f),
                                                TranscriptWord(UUID::random(), "world", 1, 1.5, 1)});
  transcript.localeIdentifier = "en_GB";
  transcript.createdAt = fixtureDate(1'700'000'100'000);
  transcript.envelope = CowVector<std::uint8_t>({0, 128, 255});
  p.transcript = transcript;

  p.cameraDirectorStyle = CameraDirectorStyle::talkingHead;
  p.screenSceneChanges = std::vector<double>{1.5, 3.25};
  p.sourceCrop = NormalizedRect{0.125, 0.25, 0.5, 0.5};

  ZoomEvent zoom;
  zoom.id = UUID::random();
  zoom.start = 1;
  zoom.scale = 2;
  zoom.isAutomatic = true;
  zoom.note = "click";
  p.zoomEvents = {zoom};
  p.overlays = {Overlay(UUID::random(), OverlayKind::keycap({"⌘", "K"}), 1, 1.5, {0.5, 0.875}, 0.05,
                        RGBAColor::white(), RGBAColor{0, 0, 0, 0.5}, OverlayAnimation::scale,
                        OverlayAnimation::fade, 0.25, false)};
  p.captions.isEnabled = true;
  p.captions.cues = {
      CaptionCue(UUID::random(), 0.5, 1, "Hello, world", {{"Hello,", 0.5, 1}, {"world", 1, 1.5}})};

  AudioTrack microphone(UUID::random(), AudioRole::microphone,
                        {AudioClip(UUID::random(), "microphone.m4a", 0, 0, 6, 1, 0, 0, 1)});
  microphone.noiseReduction = true;
  p.audioTracks = {microphone, AudioTrack(UUID::random(), AudioRole::music)};
  p.silences = {SilenceSpan{UUID::random(), 3, 0.75, true}};

  VoiceoverPlan voiceover;
  voiceover.segments = {VoiceoverSegment::line("First line")};
  voiceover.voice.voiceID = "system:en";
  p.voiceover = voiceover;

  p.redactions = {RedactionTrack(UUID::random(), SensitiveKind::email, "j•••@example.com", "ab12",
                                 "recording.mov", 0.5, 3,
                                 {{0.5, {0.125, 0.125, 0.25, 0.0625}}, {3, {0.25, 0.125, 0.25, 0.0625}}},
                                 RedactionStyle::blur, true, true)};
  p.redactionSettings.kinds = {SensitiveKind::name, SensitiveKind::card};
  p.redactionSettings.customWords = {"Project X"};
  p.redactionScan = RedactionScanInfo{fixtureDate(1'700'000'200'000), p.redactionSettings, {{0, 6}}};
  p.export_.fps = 30;
  p.export_.presetID = "youtube-1080";
  return p;
}

}  // namespace vx::testing
