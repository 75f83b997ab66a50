#pragma once
// The failures of the picture analyses (faces, the person matte, picture descriptors).

#include <string_view>

namespace vx::vision {

enum class ImageAnalysisError {
  modelMissing,    // a detection model shipped with the vision packages could not be loaded
  invalidPicture,  // the picture has no pixels or fewer bytes than its size needs
  analysisFailed,  // the analysis stopped on an internal error of the vision library
};

std::string_view message(ImageAnalysisError error);

}  // namespace vx::vision
