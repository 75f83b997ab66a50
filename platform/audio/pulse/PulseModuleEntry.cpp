#include "platform/audio/pulse/PulseModule.h"
#include "platform/module/Modules.h"

namespace vx {
namespace {

constexpr PulseModule kModule{.makeCapture = pulse::makeCapture,
                              .makeDevices = pulse::makeDevices,
                              .makePlayer = pulse::makePlayer,
                              .makeSeekablePlayer = pulse::makeSeekablePlayer,
                              .hasMicrophone = pulse::hasMicrophone};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::PulseModule* vexmaraPulseModule() { return &vx::kModule; }
