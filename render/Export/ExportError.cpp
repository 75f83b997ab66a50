#include "render/Export/ExportError.h"

namespace vx {

std::string ExportError::message() const {
  switch (kind_) {
    case Kind::readerFailed:
      return "Could not read the recording: " + detail_;
    case Kind::writerFailed:
      return "Could not write the export: " + detail_;
    case Kind::missingAsset:
      return "Missing asset '" + detail_ + "' in the project.";
    case Kind::noVideoTrack:
      return "The recording has no video track.";
    case Kind::cancelled:
      return "Export cancelled.";
    case Kind::gifFailed:
      return "Could not encode the GIF.";
  }
  return "Could not export.";
}

}  // namespace vx
