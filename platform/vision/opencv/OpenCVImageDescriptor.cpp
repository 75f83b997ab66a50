#include "platform/vision/ImageDescriptor.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

#include "platform/vision/VisionModule.h"
#include "platform/vision/opencv/OpenCVSupport.h"

namespace vx::vision {
namespace {

// The thumbnail's size, the histogram's steps per colour channel and the edge grid's cells per side.
constexpr int kThumbnailSide = 16;
constexpr int kColourSteps = 4;
constexpr int kEdgeCells = 4;
// Canny's hysteresis thresholds, for the crisp edges of text and window frames.
constexpr double kEdgeLow = 50;
constexpr double kEdgeHigh = 150;
// The parts' shares of a distance (squared distances add in these proportions).
constexpr float kLayoutWeight = 0.5f;
constexpr float kColourWeight = 0.3f;
constexpr float kDetailWeight = 0.2f;

// Appends `part` times sqrt(`weight`), after scaling it by `scale`, or to unit length when
// `scale` is 0 (a part without any length stays zero).
void appendPart(std::vector<float>& values, const std::vector<float>& part, float weight, double scale) {
  if (scale == 0) {
    double length = 0;
    for (float v : part) length += static_cast<double>(v) * v;
    scale = length > 0 ? 1 / std::sqrt(length) : 0;
  }
  const auto factor = static_cast<float>(scale * std::sqrt(weight));
  for (float v : part) values.push_back(v * factor);
}

// Grey levels 0…1 of the thumbnail's cells; kept absolute, so that a change covering a small part of
// the picture moves the descriptor little however plain the rest is.
std::vector<float> layout(const cv::Mat& grey) {
  cv::Mat thumbnail;
  cv::resize(grey, thumbnail, cv::Size(kThumbnailSide, kThumbnailSide), 0, 0, cv::INTER_AREA);
  std::vector<float> part;
  part.reserve(kThumbnailSide * kThumbnailSide);
  for (int y = 0; y < thumbnail.rows; ++y)
    for (int x = 0; x < thumbnail.cols; ++x) part.push_back(thumbnail.at<std::uint8_t>(y, x) / 255.f);
  return part;
}

std::vector<float> colours(const cv::Mat& colour) {
  std::vector<float> part(kColourSteps * kColourSteps * kColourSteps, 0.f);
  constexpr int step = 256 / kColourSteps;
  for (int y = 0; y < colour.rows; ++y) {
    const auto* row = colour.ptr<cv::Vec3b>(y);
    for (int x = 0; x < colour.cols; ++x) {
      const cv::Vec3b& p = row[x];
      ++part[static_cast<std::size_t>((p[0] / step * kColourSteps + p[1] / step) * kColourSteps +
                                      p[2] / step)];
    }
  }
  return part;
}

// The share of edge pixels, 0…1, in each cell of the grid.
std::vector<float> detail(const cv::Mat& grey) {
  cv::Mat edges;
  cv::Canny(grey, edges, kEdgeLow, kEdgeHigh);
  std::vector<float> part;
  part.reserve(kEdgeCells * kEdgeCells);
  for (int cy = 0; cy < kEdgeCells; ++cy) {
    for (int cx = 0; cx < kEdgeCells; ++cx) {
      const cv::Rect cell(cx * edges.cols / kEdgeCells, cy * edges.rows / kEdgeCells,
                          (cx + 1) * edges.cols / kEdgeCells - cx * edges.cols / kEdgeCells,
                          (cy + 1) * edges.rows / kEdgeCells - cy * edges.rows / kEdgeCells);
      part.push_back(cell.area() > 0 ? static_cast<float>(cv::countNonZero(edges(cell))) / cell.area() : 0.f);
    }
  }
  return part;
}

}  // namespace

std::optional<ImageDescriptor> describeWithOpenCV(const PixelBuffer& picture) {
  if (!picture.isValid()) return std::nullopt;
  try {
    const cv::Mat colour = opencv::colourFitting(picture, ImageDescriptor::kWorkingSide);
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    // The thumbnail and the edge grid scaled to at most unit length (all cells white, all edges);
    // the histogram, a distribution, to unit length.
    ImageDescriptor descriptor;
    appendPart(descriptor.values, layout(grey), kLayoutWeight, 1.0 / kThumbnailSide);
    appendPart(descriptor.values, colours(colour), kColourWeight, 0);
    appendPart(descriptor.values, detail(grey), kDetailWeight, 1.0 / kEdgeCells);
    return descriptor;
  } catch (const cv::Exception&) {
    return std::nullopt;
  }
}

}  // namespace vx::vision
