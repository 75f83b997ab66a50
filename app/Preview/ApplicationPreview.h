#pragma once
// The preview controller of an editor window in the running application: the host clock, Qt's
// precise timers on the main thread, `mainQueue` for results, the sound on PulseAudio, and a
// renderer that builds its programs as soon as it is made.

#include <memory>

namespace vx {

class MainQueue;
class PreviewController;

std::unique_ptr<PreviewController> makeApplicationPreviewController(MainQueue& mainQueue);

}  // namespace vx
