#pragma once
// What the recorder says of the faults of a running recording: the short line its bar shows beside
// the time, and the notice that explains them as they happen.

#include <optional>
#include <span>
#include <string>

#include "appmodel/Notice.h"
#include "capture/RecordingFault.h"

namespace vx::RecordingFaultTexts {

// "Mic lost at 0:08", "Mic and system audio lost at 0:08", "Disk full at 0:48": every device lost
// so far, at the time of the first; a full disk, when there was one, alone; "No system audio" when
// system audio never started and nothing else was lost, else "No clicks or keys" when the input
// could not be read. None without a fault.
std::optional<std::string> barLine(std::span<const RecordingFault> faults);

// The notice for faults told together (they came within moments of each other): the devices lost,
// system audio that could not start, clicks and keys that cannot be read, or the full disk that
// stopped the recording. With `keptForRecovery` the stop could not finish the recording on that disk:
// the notice says how to get it back. None without a fault.
std::optional<Notice> notice(std::span<const RecordingFault> faults, bool keptForRecovery);

}  // namespace vx::RecordingFaultTexts
