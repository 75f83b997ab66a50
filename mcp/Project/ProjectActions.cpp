#include "mcp/Project/ProjectActions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/Director/SmartDirector.h"
#include "core/Director/TimelineSilences.h"
#include "core/Project/DemoProject.h"
#include "core/Project/RippleEditing.h"
#include "core/Project/TranscriptEditing.h"
#include "core/Project/TypingSpeedUp.h"
#include "mcp/Project/AutoPolishOptions.h"

namespace vx::ProjectActions {
namespace {

// A range may end this far past the timeline's end, for ends an agent read rounded.
constexpr double kEndTolerance = 0.001;
constexpr double kSlowestRate = 0.25;
constexpr double kFastestRate = 16;
constexpr double kLoudestLevel = 2;
constexpr double kDefaultTypingRate = 4.0;

constexpr std::string_view kNoTranscript =
    "This project has no transcript yet. Run the transcribe action first.";
constexpr std::string_view kNoMicrophoneLevels =
    "This recording has no microphone levels, so its silences can't be told apart. Nothing was removed.";
constexpr std::string_view kTooShort =
    "That would leave less than 0.1 s of video. Keep a longer part of the timeline.";

std::unexpected<MCPToolError> invalid(std::string message) {
  return std::unexpected(MCPToolError{MCPErrorCode::invalidArguments, std::move(message)});
}

// "%.1f", whatever the process's locale; a saving that rounds to nothing reads 0.0, never -0.0.
std::string seconds(double value) {
  const std::string text = fmt::format("{:.1f}", value);
  return text == "-0.0" ? "0.0" : text;
}

// The shortest text that reads back as the value, a whole number with ".0".
std::string shortestDecimal(double value) {
  std::string text = fmt::format("{}", value);
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

struct Options {
  const JSONValue::Object* members = nullptr;

  explicit Options(const JSONValue& value) : members(value.asObject()) {}
  const JSONValue* find(std::string_view key) const {
    if (!members) return nullptr;
    auto found = members->find(key);
    return found == members->end() ? nullptr : &found->second;
  }
  std::optional<double> number(std::string_view key) const {
    const JSONValue* value = find(key);
    return value ? value->asDouble() : std::nullopt;
  }
  std::optional<std::int64_t> whole(std::string_view key) const {
    const JSONValue* value = find(key);
    return value ? value->asInt() : std::nullopt;
  }
};

bool hasWords(const DemoProject& project) { return project.transcript && !project.transcript->words.empty(); }

bool needsTranscript(std::string_view action) {
  return action == "captions_from_transcript" || action == "remove_fillers" || action == "tighten_pauses" ||
         action == "delete_words";
}

// Puts the edited copy in place unless it leaves less than the shortest video there was room for.
std::expected<void, MCPToolError> commit(DemoProject& project, DemoProject edited) {
  const double after = edited.duration();
  if (after < kShortestVideo && after < project.duration()) return invalid(std::string(kTooShort));
  project = std::move(edited);
  return {};
}

std::expected<std::string, MCPToolError> deleteWords(const Options& options, DemoProject& project) {
  const std::vector<TranscriptWord>& words = project.transcript->words;
  const auto from = options.whole("from_word");
  const auto to = options.whole("to_word");
  const auto count = static_cast<std::int64_t>(words.size());
  if (!from || !to || *from < 0 || *from > *to || *to >= count) {
    return invalid(fmt::format("from_word and to_word must be indices 0…{}, from ≤ to.", count - 1));
  }
  std::unordered_set<UUID> ids;
  for (std::int64_t i = *from; i <= *to; ++i) ids.insert(words[static_cast<std::size_t>(i)].id);
  DemoProject edited = project;
  TranscriptEditing::deleteWords(edited, ids);
  if (auto done = commit(project, std::move(edited)); !done) return std::unexpected(done.error());
  return fmt::format("Deleted {} words.", *to - *from + 1);
}

std::optional<AudioTrack*> firstTrack(DemoProject& project, AudioRole role) {
  auto found = std::ranges::find(project.audioTracks, role, &AudioTrack::role);
  if (found == project.audioTracks.end()) return std::nullopt;
  return &*found;
}

std::unexpected<MCPToolError> noTrack(AudioRole role) {
  return std::unexpected(
      MCPToolError{MCPErrorCode::notFound, fmt::format("This project has no {} track.", rawValue(role))});
}

std::optional<double> numberArgument(const JSONValue& arguments, std::string_view key) {
  const JSONValue* value = arguments[key];
  return value ? value->asDouble() : std::nullopt;
}

std::unexpected<MCPToolError> needs(std::string_view op, std::string_view key) {
  return invalid(fmt::format("{} needs \"{}\".", op, key));
}

std::optional<AudioRole> trackArgument(const JSONValue& arguments) {
  const JSONValue* value = arguments["track"];
  const std::string* name = value ? value->asString() : nullptr;
  return name ? enumFromRaw<AudioRole>(*name) : std::nullopt;
}

constexpr std::string_view kBadTrack = "track must be microphone, system, voiceover, music or camera.";

}  // namespace

bool isPure(std::string_view action) { return std::ranges::find(pureActions, action) != pureActions.end(); }

std::expected<std::string, MCPToolError> run(std::string_view action, const JSONValue& options,
                                             DemoProject& project) {
  if (!isPure(action)) return invalid(fmt::format("Unknown action \"{}\".", action));
  if (needsTranscript(action) && !hasWords(project)) return invalid(std::string(kNoTranscript));
  const Options read(options);
  const double before = project.duration();
  auto saved = [&] { return seconds(before - project.duration()); };

  if (action == "auto_polish") {
    auto settings = AutoPolishOptions::settings(options);
    if (!settings) return std::unexpected(settings.error());
    DemoProject edited = project;
    const DirectorReport report = SmartDirector{*settings, project.mode}.polish(edited);
    if (auto done = commit(project, std::move(edited)); !done) return std::unexpected(done.error());
    return fmt::format("Auto Polish done: {} zooms from {} clicks.", report.zoomsAdded,
                       report.clicksDetected);
  }
  if (action == "captions_from_transcript") {
    const std::int64_t maxCharacters =
        read.whole("max_characters").value_or(TranscriptEditing::kCaptionCharacters);
    auto cues = TranscriptEditing::captionCuesFromTranscript(project, maxCharacters,
                                                             TranscriptEditing::kCaptionBreakOnPause);
    const std::size_t count = cues.size();
    project.captions.cues = std::move(cues);
    project.captions.isEnabled = count > 0;
    return fmt::format("{} caption lines.", count);
  }
  if (action == "delete_words") return deleteWords(read, project);

  DemoProject edited = project;
  std::string summary;
  if (action == "remove_fillers") {
    TranscriptEditing::removeRanges(edited, TranscriptEditing::fillerRanges(edited));
  } else if (action == "tighten_pauses") {
    TranscriptEditing::tightenPauses(edited, read.number("max_pause").value_or(TranscriptEditing::kLongPause),
                                     TranscriptEditing::kPauseKept);
  } else if (action == "remove_silence") {
    auto found = TimelineSilences::find(edited.metadata, edited.timeline);
    if (!found) return invalid(std::string(kNoMicrophoneLevels));
    edited.silences = std::move(*found);
    RippleEditing::removeAllSilence(edited);
  } else {  // speed_up_typing
    const int stretches =
        TypingSpeedUp::speedUpTyping(edited, read.number("rate").value_or(kDefaultTypingRate));
    summary = fmt::format("Sped up {} typing stretches.", stretches);
  }
  if (auto done = commit(project, std::move(edited)); !done) return std::unexpected(done.error());

  if (action == "remove_fillers") return "Removed " + saved() + " s of filler words.";
  if (action == "tighten_pauses") return "Tightened pauses: " + saved() + " s shorter.";
  if (action == "remove_silence") return "Removed " + saved() + " s of silence.";
  return summary;
}

std::expected<TimelineOp, MCPToolError> timelineOp(const JSONValue& arguments) {
  const JSONValue* opValue = arguments["op"];
  const std::string* op = opValue ? opValue->asString() : nullptr;
  if (!op) return invalid("op must be trim, cut, speed, split, mute or volume.");

  // The numbers of the operation, read in order; the first missing one is named.
  auto numbers =
      [&](std::initializer_list<std::string_view> keys) -> std::expected<std::vector<double>, MCPToolError> {
    std::vector<double> values;
    for (std::string_view key : keys) {
      const auto value = numberArgument(arguments, key);
      if (!value) return needs(*op, key);
      values.push_back(*value);
    }
    return values;
  };

  if (*op == "trim" || *op == "cut") {
    auto v = numbers({"start", "end"});
    if (!v) return std::unexpected(v.error());
    return *op == "trim" ? TimelineOp::trim((*v)[0], (*v)[1]) : TimelineOp::cut((*v)[0], (*v)[1]);
  }
  if (*op == "speed") {
    auto v = numbers({"start", "end", "rate"});
    if (!v) return std::unexpected(v.error());
    return TimelineOp::speed((*v)[0], (*v)[1], (*v)[2]);
  }
  if (*op == "split") {
    auto v = numbers({"time"});
    if (!v) return std::unexpected(v.error());
    return TimelineOp::split((*v)[0]);
  }
  if (*op == "mute") {
    const JSONValue* mutedValue = arguments["muted"];
    const auto muted = mutedValue ? mutedValue->asBool() : std::nullopt;
    if (!muted) return needs(*op, "muted");
    const auto track = trackArgument(arguments);
    if (!track) return invalid(std::string(kBadTrack));
    return TimelineOp::mute(*track, *muted);
  }
  if (*op == "volume") {
    const auto track = trackArgument(arguments);
    if (!track) return invalid(std::string(kBadTrack));
    auto v = numbers({"level"});
    if (!v) return std::unexpected(v.error());
    return TimelineOp::volume(*track, (*v)[0]);
  }
  return invalid("op must be trim, cut, speed, split, mute or volume.");
}

std::expected<TimeRange, MCPToolError> range(double start, double end, const DemoProject& project) {
  const double duration = project.duration();
  // Each bound outside the video is named, the start's before the end's.
  const bool startBefore = !(start >= 0);
  const bool endPast = !(end <= duration + kEndTolerance);
  if (startBefore && endPast) {
    return invalid(
        fmt::format("The video is {} s long; start {} is before its start and end {} is past its end.",
                    seconds(duration), shortestDecimal(start), shortestDecimal(end)));
  }
  if (startBefore) {
    return invalid(fmt::format("The video is {} s long; start {} is before its start (0).", seconds(duration),
                               shortestDecimal(start)));
  }
  if (endPast) {
    return invalid(
        fmt::format("The video is {} s long; {} is past the end.", seconds(duration), shortestDecimal(end)));
  }
  if (!(end > start)) return invalid("end must be after start.");
  return TimeRange{start, std::max(end - start, 0.0)};
}

std::expected<void, MCPToolError> apply(const TimelineOp& op, DemoProject& project) {
  struct Visitor {
    DemoProject& project;

    std::expected<void, MCPToolError> operator()(const TimelineOp::Trim& trim) const {
      auto kept = range(trim.start, trim.end, project);
      if (!kept) return std::unexpected(kept.error());
      DemoProject edited = project;
      const double end = kept->end();
      const double duration = edited.duration();
      if (end < duration) RippleEditing::removeTimeRange(edited, TimeRange{end, duration - end});
      if (kept->start > 0) RippleEditing::removeTimeRange(edited, TimeRange{0, kept->start});
      return commit(project, std::move(edited));
    }
    std::expected<void, MCPToolError> operator()(const TimelineOp::Cut& cut) const {
      auto removed = range(cut.start, cut.end, project);
      if (!removed) return std::unexpected(removed.error());
      DemoProject edited = project;
      RippleEditing::removeTimeRange(edited, *removed);
      return commit(project, std::move(edited));
    }
    std::expected<void, MCPToolError> operator()(const TimelineOp::Speed& speed) const {
      if (!(speed.rate >= kSlowestRate && speed.rate <= kFastestRate))
        return invalid("rate must be 0.25–16.");
      auto sped = range(speed.start, speed.end, project);
      if (!sped) return std::unexpected(sped.error());
      DemoProject edited = project;
      if (!TypingSpeedUp::changeRate(edited, *sped, speed.rate)) return {};
      return commit(project, std::move(edited));
    }
    std::expected<void, MCPToolError> operator()(const TimelineOp::Split& split) const {
      if (!(split.time > 0 && split.time < project.duration()))
        return invalid("time must be inside the video.");
      project.timeline.split(split.time);
      return {};
    }
    std::expected<void, MCPToolError> operator()(const TimelineOp::Mute& mute) const {
      auto track = firstTrack(project, mute.track);
      if (!track) return noTrack(mute.track);
      (*track)->isMuted = mute.muted;
      return {};
    }
    std::expected<void, MCPToolError> operator()(const TimelineOp::Volume& volume) const {
      auto track = firstTrack(project, volume.track);
      if (!track) return noTrack(volume.track);
      if (!(volume.level >= 0 && volume.level <= kLoudestLevel)) return invalid("level must be 0–2.");
      (*track)->gain = volume.level;
      return {};
    }
  };
  return std::visit(Visitor{project}, op.value);
}

}  // namespace vx::ProjectActions
