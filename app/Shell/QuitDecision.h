#pragma once
// Whether and how the application may quit, as a function of the model's state: the question asked
// first, what happens after it, and what a flush that did not write means for the quit.

#include <optional>

#include "app/DesignSystem/Alert.h"
#include "capture/CaptureState.h"

namespace vx {

class AppModel;

namespace QuitDecision {

struct Facts {
  CaptureState::Kind capture = CaptureState::Kind::idle;
  bool exporting = false;
  bool dirty = false;
  bool unsaved = false;
  bool hasProject = false;

  static Facts of(const AppModel& model);
  bool operator==(const Facts&) const = default;
};

// What follows the question (or its absence).
enum class Step {
  // Quit now (the playhead is remembered first when `remembersPlace`).
  quit,
  // Write the kept project's changes, then quit when they were written.
  flushThenQuit,
  // An unsaved recording is open: ask to keep or delete it.
  askAboutUnsaved,
};

struct Plan {
  bool remembersPlace = false;
  Step step = Step::quit;
  bool operator==(const Plan&) const = default;
};

inline constexpr int kKeepWorking = 0;
inline constexpr int kQuit = 1;

// The question while a recording or an export runs ("Keep Working" or "Quit"); nothing otherwise.
std::optional<Alert> question(const Facts& facts);
// The steps after the question was answered "Quit" (or not asked).
Plan plan(const Facts& facts);
// After the flush of a kept project found it still dirty: the write failed, and quitting would
// lose the changes. `reason` is the model's error text, when it gave one.
Alert unwrittenChanges(const QString& reason);
// Whether the quit goes on after the flush, by whether the project is still dirty.
bool quitsAfterFlush(bool stillDirty);

}  // namespace QuitDecision
}  // namespace vx
