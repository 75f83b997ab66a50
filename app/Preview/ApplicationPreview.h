#pragma once
// The preview controller of an editor window in the running application: the host clock, Qt's
// precise timers on the main thread, `mainQueue` for results, the sound on PulseAudio, and render
// lanes that build their programs before they are needed (the first lane's for the first frame).

#include <memory>

namespace vx {

class MainQueue;
class PreviewController;

std::unique_ptr<PreviewController> makeApplicationPreviewController(MainQueue& mainQueue);

}  // namespace vx
