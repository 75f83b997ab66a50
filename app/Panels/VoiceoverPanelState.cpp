#include "app/Panels/VoiceoverPanelState.h"

#include <fmt/format.h>
#include <algorithm>

#include "core/Director/TimelineMapping.h"
#include "core/Util/Counted.h"
#include "core/Util/Timecode.h"
#include "voice/Script/AutoDirectorScript.h"
#include "voice/Service/ElevenLabsClient.h"

namespace vx::VoiceoverPanelState {

std::string systemLabel(const SystemVoices::Voice& voice) {
  return voice.quality.empty() ? voice.name + " · computer" : voice.name + " · computer " + voice.quality;
}

std::vector<VoiceOption> voiceOptions(const std::vector<SystemVoices::Voice>& system,
                                      const std::optional<std::string>& key,
                                      const std::vector<ElevenVoice>& service) {
  std::vector<VoiceOption> out;
  for (const auto& v : system) out.push_back({v.id, systemLabel(v)});
  if (key && !key->empty())
    for (const auto& v : service) out.push_back({v.voiceID, v.name + " · AI"});
  return out;
}

namespace {
std::optional<double> limitOf(const std::optional<DemoProject>& project) {
  if (!project) return std::nullopt;
  return project->timeline.duration();
}
VoiceoverPlan automaticPlan(const DemoProject& project, const std::string& name, const VoiceSettings& voice) {
  const AutoDirectorScript writer(name, project.mode, AutoDirectorScript::Style::demo);
  return writer.plan(narratedMetadata(project), project.timeline.duration(), voice);
}
}  // namespace

RecordingMetadata narratedMetadata(const DemoProject& project) {
  return TimelineMapping::narrated(project.metadata, project.timeline);
}

VoiceoverPlan initialPlan(const std::optional<DemoProject>& project) {
  if (project && project->voiceover) return *project->voiceover;
  if (project) return automaticPlan(*project, "this", ElevenLabsClient::defaultVoiceSettings());
  VoiceoverPlan plan;
  plan.voice = ElevenLabsClient::defaultVoiceSettings();
  return plan;
}

void checkVoice(VoiceoverPlan& plan, const std::vector<VoiceOption>& options) {
  if (options.empty()) return;
  for (const auto& o : options)
    if (o.value == plan.voice.voiceID) return;
  plan.voice.voiceID = options.front().value;
  plan.voice.voiceName = options.front().label;
}

void chooseVoice(VoiceoverPlan& plan, const std::string& id, const std::vector<VoiceOption>& options) {
  plan.voice.voiceID = id;
  plan.voice.voiceName = "Voice";
  for (const auto& o : options)
    if (o.value == id) {
      plan.voice.voiceName = o.label;
      break;
    }
  markAllDirty(plan);
}

void markAllDirty(VoiceoverPlan& plan) {
  for (auto& s : plan.segments) {
    s.isDirty = true;
    s.audioAsset.reset();
    s.audioDuration.reset();
  }
}

Status footerStatus(const std::optional<VoiceoverStudio::Progress>& progress, const VoiceoverPlan& plan,
                    double videoDuration) {
  Status s;
  if (progress) {
    s.showsProgress = true;
    const int total = std::max(progress->total, 1);
    s.fraction = std::clamp(static_cast<double>(progress->completed) / total, 0.0, 1.0);
    s.text = progress->currentText.empty()
                 ? "Finishing…"
                 : fmt::format("{}/{} — {}", progress->completed + 1, progress->total, progress->currentText);
    return s;
  }
  s.text =
      fmt::format("Narration runs {} · video is {}", Timecode::format(plan.totalDuration(), false, 60, false),
                  Timecode::format(videoDuration, false, 60, false));
  return s;
}

bool canGenerate(const VoiceoverPlan& plan, bool isGenerating) {
  if (isGenerating) return false;
  return std::any_of(plan.segments.begin(), plan.segments.end(),
                     [](const auto& s) { return !s.text.empty(); });
}

std::string generateTitle(bool isGenerating) { return isGenerating ? "Generating…" : "Generate Voiceover"; }

Cost cost(const VoiceoverPlan& plan) {
  const std::int64_t n = VoiceoverStudio::characterCost(plan);
  Cost c;
  c.first = SystemVoices::isSystem(plan.voice.voiceID)
                ? "Free — made on this computer"
                : counted(n, "character", "characters") + " to generate";
  c.second = n != 0 ? "Only lines you changed are re-generated." : "Everything is already generated.";
  return c;
}

std::string speedText(double speed) { return fmt::format("{:.2f}×", speed); }
std::string percentText(double value) { return fmt::format("{:.0f}%", value * 100); }

void relayout(VoiceoverPlan& plan, const std::optional<DemoProject>& project) {
  plan.layout(limitOf(project));
}

void addLine(VoiceoverPlan& plan) {
  VoiceoverSegment line = VoiceoverSegment::line("");
  line.trailingPause = VoiceoverSegment::kDefaultTrailingPause;
  line.isDirty = true;
  plan.segments.push_back(std::move(line));
}

void deleteLine(VoiceoverPlan& plan, const UUID& id) {
  std::erase_if(plan.segments, [&](const VoiceoverSegment& s) { return s.id == id; });
}

bool setText(VoiceoverSegment& segment, const std::string& text) {
  if (segment.text == text) return false;
  segment.text = text;
  segment.isDirty = true;
  segment.audioAsset.reset();
  segment.audioDuration.reset();
  return true;
}

bool hasTypedLines(const VoiceoverPlan& plan) {
  return std::any_of(plan.segments.begin(), plan.segments.end(), [](const VoiceoverSegment& s) {
    return s.text.find_first_not_of(" \t\r\n") != std::string::npos;
  });
}

std::optional<VoiceoverPlan> autoDirectorPlan(const std::optional<DemoProject>& project,
                                              const std::string& productName, const VoiceSettings& voice) {
  if (!project) return std::nullopt;
  return automaticPlan(*project, productName.empty() ? "this" : productName, voice);
}

void syncToActions(VoiceoverPlan& plan, const std::optional<DemoProject>& project) {
  if (!project) return;
  plan.alignToActions(narratedMetadata(*project).clicks.get(), kLeadIn);
  relayout(plan, project);
}

LineHeader lineHeader(const VoiceoverSegment& segment, double videoDuration) {
  LineHeader h;
  h.start = Timecode::format(segment.start, false, 60, false);
  h.showsGenerated = segment.hasAudio();
  h.length = fmt::format("{:.1f}s", segment.duration());
  h.anchorMax = std::max(videoDuration, 0.1);
  h.anchorValue = segment.anchor.value_or(segment.start);
  h.showsClear = segment.anchor.has_value();
  return h;
}

}  // namespace vx::VoiceoverPanelState
