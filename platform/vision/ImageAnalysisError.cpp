#include "platform/vision/ImageAnalysisError.h"

namespace vx::vision {

std::string_view message(ImageAnalysisError error) {
  switch (error) {
    case ImageAnalysisError::modelMissing:
      return "The face detection model could not be loaded. Install the vision packages again.";
    case ImageAnalysisError::invalidPicture:
      return "The picture is empty or incomplete.";
    case ImageAnalysisError::analysisFailed:
      return "The picture could not be analysed.";
  }
  return "The picture could not be analysed.";
}

}  // namespace vx::vision
