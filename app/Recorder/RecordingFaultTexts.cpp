#include "app/Recorder/RecordingFaultTexts.h"

#include <algorithm>
#include <vector>

#include "core/Util/Timecode.h"

namespace vx::RecordingFaultTexts {

namespace {

using Kind = RecordingFault::Kind;

constexpr std::string_view kNoSystemAudio = "No system audio";
constexpr std::string_view kSystemAudioDidNotStart =
    "System audio couldn't start, so the recording goes on without the computer's sound.";
constexpr std::string_view kNoInput = "No clicks or keys";
constexpr std::string_view kPointerDrawnIn = "Pointer drawn in";
constexpr std::string_view kPointerNotTracked =
    "The desktop didn't say where the pointer is, so it is drawn into the picture and no zoom can follow "
    "it.";
// Clicks and keys come from one input monitor here, so without its access neither is recorded.
constexpr std::string_view kInputNotRecorded =
    "Clicks and keystrokes aren't being recorded. Turn on Accessibility in Vexmara's Settings to capture "
    "them.";

std::string clock(double seconds) { return Timecode::format(seconds, false, 60, false); }

const RecordingFault* first(std::span<const RecordingFault> faults, Kind kind) {
  const auto found = std::ranges::find(faults, kind, &RecordingFault::kind);
  return found == faults.end() ? nullptr : &*found;
}

// The first fault of the disk under the recording: full, or turned read-only.
const RecordingFault* diskFault(std::span<const RecordingFault> faults) {
  const auto found = std::ranges::find_if(faults, [](const RecordingFault& fault) {
    return fault.kind == Kind::diskFull || fault.kind == Kind::diskReadOnly;
  });
  return found == faults.end() ? nullptr : &*found;
}

// The first device that stopped part-way; what never started stopped nothing.
const RecordingFault* firstLoss(std::span<const RecordingFault> faults) {
  const auto found = std::ranges::find_if(faults, [](const RecordingFault& fault) {
    return fault.kind != Kind::diskFull && fault.kind != Kind::diskReadOnly && fault.interrupts();
  });
  return found == faults.end() ? nullptr : &*found;
}

// The devices' names in the order they were lost, each once.
std::vector<std::string> names(std::span<const RecordingFault> faults, bool shortNames) {
  std::vector<std::string> out;
  for (const RecordingFault& fault : faults) {
    std::string name;
    switch (fault.kind) {
      case Kind::microphoneLost:
        name = shortNames ? "Mic" : "microphone";
        break;
      case Kind::cameraLost:
        name = shortNames ? "Camera" : "camera";
        break;
      case Kind::systemAudioLost:
        name = "system audio";
        break;
      case Kind::systemAudioUnavailable:
      case Kind::inputUnavailable:
      case Kind::pointerDrawnIn:
      case Kind::diskFull:
      case Kind::diskReadOnly:
        continue;
    }
    if (std::ranges::find(out, name) == out.end()) out.push_back(std::move(name));
  }
  return out;
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& words, std::string_view article = {}) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += std::string(article) + words[i];
  }
  return text;
}

std::string capitalised(std::string text) {
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  return text;
}

// The sentences for what never started, in a fixed order.
std::string notStarted(std::span<const RecordingFault> faults) {
  std::string text;
  for (const auto& [kind, sentence] : {std::pair{Kind::systemAudioUnavailable, kSystemAudioDidNotStart},
                                       std::pair{Kind::inputUnavailable, kInputNotRecorded},
                                       std::pair{Kind::pointerDrawnIn, kPointerNotTracked}}) {
    if (!first(faults, kind)) continue;
    if (!text.empty()) text += ' ';
    text += sentence;
  }
  return text;
}

// What never started, by the one the person misses most: the computer's sound, then clicks and
// keys, then the pointer's track.
std::string_view unstartedTitle(std::span<const RecordingFault> faults) {
  if (first(faults, Kind::systemAudioUnavailable)) return kNoSystemAudio;
  if (first(faults, Kind::inputUnavailable)) return kNoInput;
  return kPointerDrawnIn;
}

}  // namespace

std::optional<std::string> barLine(std::span<const RecordingFault> faults) {
  if (faults.empty()) return std::nullopt;
  if (const RecordingFault* disk = diskFault(faults))
    return (disk->kind == Kind::diskFull ? "Disk full at " : "Disk read-only at ") + clock(disk->at);
  const RecordingFault* loss = firstLoss(faults);
  // System audio is the one the person hears missing; it is named first.
  if (!loss) return std::string(unstartedTitle(faults));
  return capitalised(joined(names(faults, true))) + " lost at " + clock(loss->at);
}

std::optional<Notice> notice(std::span<const RecordingFault> faults, bool keptForRecovery) {
  if (faults.empty()) return std::nullopt;
  if (const RecordingFault* disk = diskFault(faults)) {
    if (disk->kind == Kind::diskReadOnly) {
      return Notice{
          "Disk read-only",
          "The disk became read-only, so the recording stopped at " + clock(disk->at) +
              ". What reached the disk until then is kept" +
              (keptForRecovery ? ": once the disk can be written again, recover it from the home window."
                               : ".")};
    }
    return Notice{
        "Disk full",
        "There is no room left on the disk, so the recording stopped at " + clock(disk->at) +
            ". What was recorded until then is kept" +
            (keptForRecovery ? ": make room on the disk, then recover it from the home window." : ".")};
  }
  const std::string unavailable = notStarted(faults);
  const RecordingFault* loss = firstLoss(faults);
  if (!loss) {
    return Notice{std::string(unstartedTitle(faults)), unavailable};
  }
  const std::vector<std::string> lost = names(faults, false);
  const bool one = lost.size() == 1;
  return Notice{capitalised(joined(lost)) + " lost",
                "The " + joined(lost, "") + " stopped at " + clock(loss->at) +
                    ". The recording goes on with the picture; what " + (one ? "it" : "they") +
                    " recorded until then is kept." + (unavailable.empty() ? "" : " " + unavailable)};
}

}  // namespace vx::RecordingFaultTexts
