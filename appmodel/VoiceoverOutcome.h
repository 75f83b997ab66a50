#pragma once
// How a voiceover generation ended, for the sheet that started it: only an applied plan closes it.

namespace vx {

enum class VoiceoverOutcome {
  // The spoken plan went into the project the generation started for, as one edit.
  applied,
  // Nothing to apply it to: no project or package, another generation running, the project
  // switched or closed meanwhile, or the job was cancelled.
  dropped,
  // A key was missing or the speech failed; the reason is in `errorMessage`.
  failed,
};

}  // namespace vx
