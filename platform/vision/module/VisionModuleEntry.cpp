// The vision module's one entry.

#include "platform/module/Modules.h"
#include "platform/vision/VisionModule.h"

namespace vx::vision {
namespace {
constexpr VisionModule kModule{&makeOpenCVFaceDetector, &makeDlibHeadTurnEstimator, &makeOpenCVPersonSegmenter,
                               &describeWithOpenCV, &makeTesseractTextRecognizer};
}  // namespace
}  // namespace vx::vision

VEXMARA_MODULE_ENTRY const vx::vision::VisionModule* vexmaraVisionModule() { return &vx::vision::kModule; }
