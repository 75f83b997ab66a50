#include "render/Audio/AudioMixer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/Project/ClipMuting.h"
#include "core/Project/PresentationTime.h"
#include "platform/media/AudioFileReader.h"
#include "render/Audio/ClickSound.h"

namespace vx {

namespace {

constexpr double kEdgeTolerance = 0.000001;
constexpr double kMinimumSpan = 0.001;
constexpr double kDuckRamp = 0.22;
// Clicks closer than this share one click sound (one step above 0.09, as the recorder's doubles give).
constexpr double kClickGap = 0.09000000000000001;
constexpr double kMusicExtraDuck = 0.1, kMusicDuckLimit = 0.9;

bool isFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::unexpected<AudioMixError> unreadable(const std::filesystem::path& path, const MediaError& e) {
  return std::unexpected(AudioMixError(AudioMixError::Kind::unreadable,
                                       fmt::format("\"{}\": {}.", path.filename().string(), e.message())));
}

bool cancelledNow(const std::atomic<bool>* cancelled) { return cancelled && cancelled->load(); }

}  // namespace

AudioMixer::AudioMixer(DemoProject project, ProjectPackage package)
    : project(std::move(project)), package(std::move(package)) {}

std::expected<AudioMixer::Result, AudioMixError> AudioMixer::build(const std::atomic<bool>* cancelled) const {
  Result result;
  std::vector<AudioMixInputParameters> parameters;
  const std::vector<TimeRange> muted = ClipMuting::mutedRanges(project);
  const std::vector<TimeRange> windows = voiceoverWindows();
  for (const AudioTrack& track : project.audioTracks) {
    if (track.isMuted) continue;
    if (cancelledNow(cancelled)) return std::unexpected(AudioMixError(AudioMixError::Kind::cancelled));
    const auto copies = enhancedAssets(track, cancelled);
    for (const AudioClip& clip : track.clips) {
      if (cancelledNow(cancelled)) return std::unexpected(AudioMixError(AudioMixError::Kind::cancelled));
      if (auto placed = place(track, clip, copies, muted, windows, result, parameters); !placed) {
        return std::unexpected(placed.error());
      }
    }
  }
  if (project.cursor.clickSound) {
    auto clicks = clickTrack(result.composition);
    if (!clicks) return std::unexpected(clicks.error());
    if (*clicks) {
      parameters.push_back(std::move(**clicks));
      result.hasAudio = true;
    }
  }
  const double offset = PresentationTime::introDuration(project);
  for (AudioMixInputParameters& input : parameters) {
    for (const TimeRange& range : muted) input.silence({offset + range.start, range.duration});
  }
  if (!parameters.empty()) result.audioMix = AudioMix{std::move(parameters)};
  return result;
}

bool AudioMixer::readsDiffer(const DemoProject& before, const DemoProject& after) {
  return before.audioTracks != after.audioTracks || before.timeline != after.timeline ||
         PresentationTime::introDuration(before) != PresentationTime::introDuration(after) ||
         PresentationTime::outroDuration(before) != PresentationTime::outroDuration(after) ||
         before.voiceover != after.voiceover || before.cursor.clickSound != after.cursor.clickSound ||
         before.cursor.clickSoundVolume != after.cursor.clickSoundVolume ||
         before.metadata.clicks != after.metadata.clicks;
}

std::expected<void, AudioMixError> AudioMixer::place(const AudioTrack& track, const AudioClip& clip,
                                                     const std::map<std::string, std::string>& copies,
                                                     const std::vector<TimeRange>& muted,
                                                     const std::vector<TimeRange>& windows, Result& result,
                                                     std::vector<AudioMixInputParameters>& parameters) const {
  const double clipEnd = clip.start + std::max(clip.duration, 0.0);
  if (track.role == AudioRole::microphone || track.role == AudioRole::system) {
    for (const TimeRange& r : muted) {
      if (clip.start >= r.start - kEdgeTolerance && r.start + r.duration + kEdgeTolerance >= clipEnd) return {};
    }
  }
  const auto copy = copies.find(clip.asset);
  const std::filesystem::path file = package.assetURL(copy != copies.end() ? copy->second : clip.asset);
  if (!isFile(file)) return {};
  auto reader = AudioFileReader::open(file);
  if (!reader) {
    // A file without any audio is left out like a missing one; anything else ends the build.
    if (reader.error().kind() == MediaError::Kind::noTrack) return {};
    return unreadable(file, reader.error());
  }
  const double fileDuration = (*reader)->info().duration;
  const double wanted = clip.duration * clip.speed;
  // A container that does not say how long it is plays for as long as the clip asks.
  const double span = fileDuration > 0 ? std::min(std::max(fileDuration - clip.sourceStart, 0.0), wanted)
                                       : std::max(wanted, 0.0);
  AudioCompositionTrack& compositionTrack = result.composition.addTrack();
  if (span <= kMinimumSpan) return {};
  const double offset = PresentationTime::introDuration(project);
  const double placement = offset + clip.start;
  const bool scaled = std::fabs(clip.speed - 1) > kEdgeTolerance;
  const double placedLength = scaled ? span / clip.speed : span;
  compositionTrack.segments.push_back({file, clip.sourceStart, span, placement, placedLength});
  if (scaled) result.usesSpeedChanges = true;

  AudioMixInputParameters input;
  input.trackID = compositionTrack.trackID;
  const auto level = static_cast<float>(track.gain * clip.gain);
  input.setVolume(level, 0);
  if (clip.fadeIn > 0) input.setVolumeRamp(0, level, {placement, clip.fadeIn});
  if (clip.fadeOut > 0) input.setVolumeRamp(level, 0, {placement + placedLength - clip.fadeOut, clip.fadeOut});
  if (!windows.empty() && track.role != AudioRole::voiceover) {
    const auto ducked = static_cast<float>(1 - duckAmount(track)) * level;
    const double start = clip.start, end = clip.start + std::max(placedLength, 0.0);
    for (const TimeRange& w : windows) {
      const double windowEnd = w.start + w.duration;
      if (!(end > w.start && windowEnd > start)) continue;
      if (const double down = std::max(start, w.start - kDuckRamp); down >= 0) {
        input.setVolumeRamp(level, ducked, {offset + down, kDuckRamp});
      }
      input.setVolume(ducked, offset + w.start);
      if (const double up = std::min(windowEnd, end - kDuckRamp); up >= 0) {
        input.setVolumeRamp(ducked, level, {offset + up, kDuckRamp});
      }
    }
  }
  parameters.push_back(std::move(input));
  result.hasAudio = true;
  return {};
}

std::vector<TimeRange> AudioMixer::voiceoverWindows() const {
  if (!project.voiceover || !project.voiceover->ducksOtherAudio) return {};
  std::vector<TimeRange> windows;
  for (const VoiceoverSegment& segment : project.voiceover->segments) {
    if (segment.text.empty()) continue;
    windows.push_back({segment.start, std::max(segment.duration(), 0.0)});
  }
  return windows;
}

double AudioMixer::duckAmount(const AudioTrack& track) const {
  const double amount = project.voiceover ? project.voiceover->duckAmount : 0;
  return track.role == AudioRole::music ? std::min(amount + kMusicExtraDuck, kMusicDuckLimit) : amount;
}

std::vector<double> AudioMixer::clickTimes() const {
  std::vector<ClickEvent> clicks(project.metadata.clicks.begin(), project.metadata.clicks.end());
  std::stable_sort(clicks.begin(), clicks.end(), [](const ClickEvent& a, const ClickEvent& b) { return a.t < b.t; });
  std::vector<double> times;
  for (const ClickEvent& click : clicks) {
    // A moment taken from the pictures made no sound.
    if (click.isInferred) continue;
    const auto t = project.timeline.timelineTime(click.t);
    if (!t) continue;
    if (times.empty() || !(*t - times.back() < kClickGap)) times.push_back(*t);
  }
  return times;
}

std::expected<std::optional<AudioMixInputParameters>, AudioMixError> AudioMixer::clickTrack(
    AudioComposition& composition) const {
  const std::vector<double> times = clickTimes();
  if (times.empty()) return std::nullopt;
  std::filesystem::path file = package.assetURL(ClickSound::assetName);
  if (!isFile(file)) {
    // Made afresh, in place of whatever stands at its name.
    file = package.assetDestination(ClickSound::assetName);
    if (auto written = ClickSound::write(file); !written) {
      return std::unexpected(AudioMixError(AudioMixError::Kind::clickSoundUnwritable, written.error()));
    }
  }
  auto reader = AudioFileReader::open(file);
  if (!reader) return unreadable(file, reader.error());
  const double d = (*reader)->info().duration > 0 ? (*reader)->info().duration : ClickSound::duration;
  AudioCompositionTrack& track = composition.addTrack();
  const double offset = PresentationTime::introDuration(project);
  // Placements on the 48 kHz sample grid; a click that would overlap the previous sound is skipped.
  std::int64_t cursor = 0;
  const auto length = static_cast<std::int64_t>(std::llround(d * 48000));
  for (double t : times) {
    const auto at = static_cast<std::int64_t>(std::llround((t + offset) * 48000));
    if (at < cursor) continue;
    track.segments.push_back({file, 0, d, static_cast<double>(at) / 48000, d});
    cursor = at + length;
  }
  AudioMixInputParameters input;
  input.trackID = track.trackID;
  input.setVolume(static_cast<float>(project.cursor.clickSoundVolume), 0);
  return input;
}

}  // namespace vx
