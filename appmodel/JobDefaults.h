#pragma once
// The system's own services for the model's jobs: the on-device transcriber, the beat labeller of
// the on-device language model, the fingerprint key in the keyring (or its file), the speech
// service and the voiceover studio, the face and scene-change analysers, the privacy scanner and
// the exporter.

#include "appmodel/JobServices.h"

namespace vx::JobDefaults {

// `given` with each empty member set to the system's own.
JobServices completed(JobServices given);

}  // namespace vx::JobDefaults
