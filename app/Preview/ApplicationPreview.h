#pragma once
// The preview controller of an editor window in the running application: the host clock, Qt's
// precise timers on the main thread, `mainQueue` for results, and the sound on PulseAudio.

#include <memory>

namespace vx {

class MainQueue;
class PreviewController;

std::unique_ptr<PreviewController> makeApplicationPreviewController(MainQueue& mainQueue);

}  // namespace vx
