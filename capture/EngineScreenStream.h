#pragma once
// The capture engine's screen half made of the real screen stream: the desktop resolves the target,
// the stream grabs it into the segment writer on the engine's sample queue.

#include <memory>

#include "capture/CaptureConfiguration.h"
#include "capture/CaptureEngineParts.h"
#include "capture/ScreenStream.h"

namespace vx {

class Desktop;

// `desktop` and everything `environment` points to outlive the stream.
std::unique_ptr<ScreenStreamPart> makeEngineScreenStream(ScreenStreamHost& host,
                                                         const CaptureConfiguration& configuration,
                                                         Desktop& desktop,
                                                         ScreenStream::Environment environment);

}  // namespace vx
