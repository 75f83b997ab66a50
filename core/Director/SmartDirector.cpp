// Auto Polish: the passes of one run, in order, and the zoom tools' automatic zooms.
#include "core/Director/SmartDirector.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/Director/CursorSmoother.h"
#include "core/Director/TimelineMapping.h"
#include "core/Director/TimelineSilences.h"
#include "core/Project/DemoProject.h"

namespace vx {

namespace {

constexpr std::int64_t kCaptionCharacters = 42;

std::int64_t countOf(std::size_t n) { return static_cast<std::int64_t>(n); }

// Adds the director's zooms over the clicks and keys of `timed` (timeline times) that keep clear of
// the hand-made ones; gives how many.
std::int64_t addAutomaticZooms(const SmartDirector& director, DemoProject& project,
                               const RecordingMetadata& timed) {
  std::vector<ZoomEvent> zooms = SmartDirector::clearOfHandMade(
      director.zoomEvents(timed, project.timeline.duration()), project.zoomEvents);
  const std::int64_t added = countOf(zooms.size());
  project.zoomEvents.insert(project.zoomEvents.end(), std::make_move_iterator(zooms.begin()),
                            std::make_move_iterator(zooms.end()));
  std::ranges::stable_sort(project.zoomEvents, {}, &ZoomEvent::start);
  return added;
}

// Keeps the recorded path once and for all, so that every smoothing starts from it.
std::int64_t smoothCursor(DemoProject& project, const RecordingMetadata& meta, bool smoothing) {
  if (meta.cursorSamples.empty()) return 0;
  const CowVector<CursorSample> raw = meta.rawCursorSamples.value_or(meta.cursorSamples);
  project.metadata.rawCursorSamples = raw;
  if (!smoothing) {
    project.metadata.cursorSamples = raw;
    return 0;
  }
  const double amount =
      std::clamp(std::isnan(project.cursor.smoothing) ? 0 : project.cursor.smoothing, 0.0, 1.0);
  project.metadata.cursorSamples =
      CursorSmoother(amount, CursorSmoother::standardClickPinWindow).smooth(raw.get(), meta.clicks.get());
  return countOf(raw.size());
}

void highlightClicks(CursorSettings& cursor, bool on) {
  if (!on) {
    cursor.clickEffect = ClickEffect::none;
    return;
  }
  cursor.isVisible = true;
  if (cursor.clickEffect == ClickEffect::none) cursor.clickEffect = ClickEffect::ripple;
}

// Detection marks every pause for removal, so one that is not marked was kept by the user: it
// stays, and what is found again over it is not added.
void findSilences(DemoProject& project, const RecordingMetadata& meta, DirectorReport& report) {
  const auto found = TimelineSilences::find(meta, project.timeline);
  if (!found) {
    report.silenceSkippedWithoutMicrophone = true;
    return;
  }
  std::vector<SilenceSpan> kept;
  std::ranges::copy_if(project.silences, std::back_inserter(kept),
                       [](const SilenceSpan& s) { return !s.isRemoved; });
  const auto overlapsKept = [&](const TimeRange& piece) {
    return std::ranges::any_of(kept, [&](const SilenceSpan& s) { return s.range().intersects(piece); });
  };
  std::vector<SilenceSpan> spans = kept;
  for (const SilenceSpan& piece : *found) {
    if (overlapsKept(piece.range())) continue;
    spans.push_back(piece);
    ++report.silencesFound;
    report.silenceSecondsRemovable += piece.duration;
  }
  std::ranges::stable_sort(spans, {}, &SilenceSpan::start);
  project.silences = std::move(spans);
}

void cleanUpAudio(std::vector<AudioTrack>& tracks) {
  for (AudioTrack& track : tracks) {
    if (track.role == AudioRole::microphone) {
      track.noiseReduction = true;
      track.voiceClarity = true;
      track.normalize = true;
    } else if (track.role == AudioRole::music) {
      track.duckedBy = AudioRole::voiceover;
    }
  }
}

// Cues from the voiceover script. A track that holds cues made by hand or from a transcript is
// the user's, and stays as it is; only cues of an earlier run are replaced.
std::int64_t captionVoiceover(DemoProject& project) {
  if (!project.voiceover || project.voiceover->segments.empty()) return 0;
  if (std::ranges::any_of(project.captions.cues, [](const CaptionCue& c) { return !c.isAutomatic; }))
    return 0;
  std::vector<CaptionCue> cues;
  for (const VoiceoverSegment& segment : project.voiceover->segments) {
    for (CaptionCue& cue :
         CaptionTrack::cuesFromScript(segment.text, segment.start, segment.duration(), kCaptionCharacters)) {
      cue.isAutomatic = true;
      cues.push_back(std::move(cue));
    }
  }
  project.captions.isEnabled = true;
  project.captions.cues = std::move(cues);
  return countOf(project.captions.cues.size());
}

}  // namespace

DirectorReport SmartDirector::polish(DemoProject& project) const {
  DirectorReport report;
  project.clearAutomaticEdits();
  const RecordingMetadata meta = project.metadata;
  // Moments taken from the pictures are where work happened, not clicks anyone made.
  report.clicksDetected =
      std::ranges::count_if(meta.clicks, [](const ClickEvent& c) { return !c.isInferred; });

  report.cursorSamplesSmoothed = smoothCursor(project, meta, settings.cursorSmoothing);

  const RecordingMetadata timed = TimelineMapping::onTimeline(meta, project.timeline);

  // The zooms come with motion blur only when it is on.
  if (settings.smartZoom && mode != DemoMode::plain)
    report.zoomsAdded = addAutomaticZooms(*this, project, timed);

  highlightClicks(project.cursor, settings.clickHighlights);

  if (settings.background) {
    project.screen = screenStyle(mode);
    if (std::holds_alternative<BackgroundStyle::None>(project.background.value)) {
      project.background = DemoProject::defaultBackground();
    }
  }

  if (settings.removeSilence) findSilences(project, meta, report);

  if (settings.audioEnhancement) cleanUpAudio(project.audioTracks);

  if (settings.cameraPositioning && project.camera.isEnabled) {
    project.camera.placement = bestCameraPlacement(meta);
    project.camera.avoidsContent = true;
  }

  if (settings.keystrokeOverlays) {
    std::vector<Overlay> keycaps = keystrokeOverlays(timed);
    report.overlaysAdded = countOf(keycaps.size());
    project.overlays.insert(project.overlays.end(), std::make_move_iterator(keycaps.begin()),
                            std::make_move_iterator(keycaps.end()));
  }

  if (settings.captions) report.captionCues = captionVoiceover(project);
  return report;
}

std::int64_t SmartDirector::autoZoom(DemoProject& project) const {
  std::erase_if(project.zoomEvents, [](const ZoomEvent& z) { return z.isAutomatic; });
  if (mode == DemoMode::plain) return 0;
  return addAutomaticZooms(*this, project, TimelineMapping::onTimeline(project.metadata, project.timeline));
}

}  // namespace vx
