#include "voice/Voiceover/VoiceoverStudio.h"

#include <cmath>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/Graphemes.h"
#include "platform/media/AudioDecoder.h"
#include "voice/SystemVoices/SystemVoices.h"

namespace vx {
namespace {

// What a service line's audio was spoken from: its text and the whole voice. Kept beside the audio
// so that a line paid for in a run that failed later is reused, not bought again, while its text and
// voice stay the same.
struct SpokenFrom {
  std::string text;
  VoiceSettings voice;

  static SpokenFrom decode(const JSONReader& r) {
    return {r.required<std::string>("text"), r.required<VoiceSettings>("voice")};
  }
  void encode(JSONWriter& w) const {
    w.set("text", text);
    w.set("voice", voice);
  }
  bool operator==(const SpokenFrom&) const = default;
};

std::filesystem::path spokenFromURL(const std::filesystem::path& audio) {
  return audio.parent_path() / ("." + audio.filename().string() + ".source.json");
}

bool spokenFrom(const std::filesystem::path& audio, const SpokenFrom& source) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(audio, ec)) return false;
  auto stored = AtomicFile::read(spokenFromURL(audio));
  if (!stored) return false;
  auto read = decodeJSON<SpokenFrom>(*stored);
  return read && *read == source;
}

}  // namespace

VoiceoverStudio::VoiceoverStudio(ElevenLabsClient client, ProjectPackage package, SpeechSynthesizer& synthesizer)
    : client_(std::move(client)), package_(std::move(package)), synthesizer_(&synthesizer) {}

std::string VoiceoverStudio::audioFileName(const UUID& segmentID, bool systemVoice) {
  return "voiceover-" + segmentID.uuidString() + (systemVoice ? ".caf" : ".mp3");
}

std::expected<VoiceoverPlan, VoiceoverStudio::Failure> VoiceoverStudio::generate(VoiceoverPlan plan,
                                                                                 std::optional<double> limit,
                                                                                 const ProgressHandler& progress,
                                                                                 std::stop_token stop) const {
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < plan.segments.size(); ++i) {
    const VoiceoverSegment& s = plan.segments[i];
    if (!s.text.empty() && !s.hasAudio()) pending.push_back(i);
  }
  if (pending.empty()) {
    plan.layout(limit);
    return plan;
  }
  auto failure = [&](VoiceoverError error) {
    plan.layout(limit);
    return std::unexpected(Failure{std::move(error), std::move(plan)});
  };
  if (auto made = package_.createDirectories(); !made) {
    return failure(VoiceoverError(VoiceoverError::Kind::file, made.error().message()));
  }
  const bool system = SystemVoices::isSystem(plan.voice.voiceID);
  const int total = static_cast<int>(pending.size());
  for (int k = 0; k < total; ++k) {
    VoiceoverSegment& segment = plan.segments[pending[static_cast<std::size_t>(k)]];
    if (progress) progress(Progress{k, total, segment.text});
    const std::string name = audioFileName(segment.id, system);
    const std::filesystem::path file = package_.assetDestination(name);
    if (system) {
      auto written = SystemVoices::write(*synthesizer_, segment.text, plan.voice.voiceID, plan.voice.speed, file);
      if (!written) return failure(VoiceoverError(VoiceoverError::Kind::systemVoice, written.error().detail()));
    } else if (const SpokenFrom source{segment.text, plan.voice};
               package_.assetURL(name).empty() || !spokenFrom(file, source)) {
      // Audio is reused only from a file of the package itself, never through a link.
      auto audio = client_.synthesize(segment.text, plan.voice, stop);
      if (!audio) return failure(VoiceoverError(audio.error()));
      // The record goes first: audio without it is bought again, never reused for other words.
      (void)AtomicFile::remove(spokenFromURL(file));
      if (auto written = AtomicFile::write(file, *audio); !written) {
        return failure(VoiceoverError(VoiceoverError::Kind::file, name + ": " + written.error().message()));
      }
      if (auto encoded = encodeJSON(source)) (void)AtomicFile::write(spokenFromURL(file), *encoded);
    }
    auto seconds = duration(file);
    if (!seconds) return failure(seconds.error());
    segment.audioAsset = name;
    segment.audioDuration = *seconds;
    segment.isDirty = false;
  }
  if (progress) progress(Progress{total, total, {}});
  plan.layout(limit);
  return plan;
}

std::expected<VoiceoverPlan, VoiceoverStudio::Failure> VoiceoverStudio::regenerate(const UUID& segmentID,
                                                                                   VoiceoverPlan plan,
                                                                                   std::optional<double> limit,
                                                                                   std::stop_token stop) const {
  auto found = std::find_if(plan.segments.begin(), plan.segments.end(),
                            [&](const VoiceoverSegment& s) { return s.id == segmentID; });
  if (found == plan.segments.end()) return plan;
  // Only a file the studio itself names for this line is ever deleted: an `audioAsset` patched to
  // name another asset (the recording itself) must not take that asset with it.
  if (found->audioAsset &&
      (*found->audioAsset == audioFileName(found->id, true) || *found->audioAsset == audioFileName(found->id, false))) {
    const std::filesystem::path old = package_.assetDestination(*found->audioAsset);
    (void)AtomicFile::remove(old);
    (void)AtomicFile::remove(spokenFromURL(old));
  }
  found->audioAsset.reset();
  found->audioDuration.reset();
  found->isDirty = true;
  return generate(std::move(plan), limit, {}, stop);
}

void VoiceoverStudio::apply(const VoiceoverPlan& plan, DemoProject& project, bool generateCaptions) {
  VoiceoverPlan laidOut = plan;
  laidOut.layout(std::nullopt);
  std::vector<AudioClip> clips;
  for (const VoiceoverSegment& s : laidOut.segments) {
    if (!s.audioAsset || !s.audioDuration) continue;
    const double length = std::isnan(*s.audioDuration) || *s.audioDuration < 0 ? 0 : *s.audioDuration;
    clips.emplace_back(UUID::random(), *s.audioAsset, s.start, 0, length, 1, AudioClip::kVoiceoverFadeIn,
                       AudioClip::kVoiceoverFadeOut, 1);
  }
  project.upsertAudioTrack(AudioTrack(UUID::random(), AudioRole::voiceover, std::move(clips)));
  for (AudioTrack& track : project.audioTracks) {
    if (track.role != AudioRole::voiceover) track.duckedBy = AudioRole::voiceover;
  }
  if (generateCaptions) {
    std::vector<CaptionCue> cues;
    for (const VoiceoverSegment& s : laidOut.segments) {
      auto made = CaptionTrack::cuesFromScript(s.text, s.start, s.duration(), kCaptionCharacters);
      cues.insert(cues.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    }
    project.captions.cues = CowVector<CaptionCue>(std::move(cues));
    project.captions.isEnabled = true;
  }
  project.voiceover = std::move(laidOut);
}

std::expected<double, VoiceoverError> VoiceoverStudio::duration(const std::filesystem::path& file) {
  constexpr int kRate = 48'000;
  auto decoded = decodeAudioFile(file, {kRate, 1}, [](std::span<const float>) { return true; });
  if (!decoded) return std::unexpected(VoiceoverError(VoiceoverError::Kind::measure, decoded.error().message()));
  if (!decoded->hasAudioTrack) {
    return std::unexpected(VoiceoverError(VoiceoverError::Kind::measure, file.filename().string() + " holds no audio"));
  }
  return static_cast<double>(decoded->frames) / kRate;
}

std::int64_t VoiceoverStudio::characterCost(const VoiceoverPlan& plan) {
  if (SystemVoices::isSystem(plan.voice.voiceID)) return 0;
  std::int64_t total = 0;
  for (const VoiceoverSegment& s : plan.segments)
    if (!s.hasAudio()) total += static_cast<std::int64_t>(Graphemes::count(s.text));
  return total;
}

}  // namespace vx
