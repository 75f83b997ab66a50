#pragma once
// The live picture of a CameraPreview where a view draws it: asked for at the view's pixel size,
// so that it arrives mirrored and filling that frame (cropped, never letterboxed), and drawn over
// the canvas colour until the first picture comes.

#include <QRectF>
#include <QSize>
#include <memory>

#include "platform/media/PixelBuffer.h"

class QPainter;

namespace vx {

class CameraPreview;

class CameraPreviewLayer {
 public:
  explicit CameraPreviewLayer(CameraPreview& preview) : preview(preview) {}

  // Asks for pictures of `pixels`; whether a picture newer than the one last drawn has come.
  bool refresh(QSize pixels);
  // The newest picture over `bounds`.
  void paint(QPainter& painter, const QRectF& bounds);

  CameraPreview& preview;

 private:
  std::shared_ptr<const PixelBuffer> shown_;
};

}  // namespace vx
