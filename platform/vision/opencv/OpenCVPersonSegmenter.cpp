#include "platform/vision/PersonSegmenter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "platform/vision/FaceDetector.h"
#include "platform/vision/VisionModule.h"
#include "platform/vision/opencv/OpenCVSupport.h"

namespace vx::vision {
namespace {

constexpr int kFastRounds = 1;
constexpr int kAccurateRounds = 3;
// The edge is softened over this fraction of the face's width.
constexpr double kFeather = 0.05;
// Fewer background pixels than this around the person leave GrabCut nothing to learn from; the
// outline is taken as it is.
constexpr int kLeastBackground = 64;

// The seed of GrabCut, in multiples of the face's width (fw) and height (fh) from its centre: the
// head with hair, the shoulders and the torso below them are probably the person; the middle of the
// face and a column down the neck certainly are; above the head and beside it certainly not.
void drawSeed(cv::Mat& mask, cv::Point2d c, double fw, double fh) {
  auto ellipse = [&](double dx, double dy, double ax, double ay, int value) {
    cv::ellipse(mask, cv::Point(cvRound(c.x + dx * fw), cvRound(c.y + dy * fh)),
                cv::Size(std::max(1, cvRound(ax * fw)), std::max(1, cvRound(ay * fh))), 0, 0, 360,
                cv::Scalar(value), cv::FILLED);
  };
  auto rectangle = [&](double x0, double y0, double x1, double y1, int value) {
    const cv::Rect r(cv::Point(cvRound(c.x + x0 * fw), cvRound(c.y + y0 * fh)),
                     cv::Point(cvRound(c.x + x1 * fw), cvRound(c.y + y1 * fh)));
    mask(r & cv::Rect(0, 0, mask.cols, mask.rows)).setTo(value);
  };
  const double below = (mask.rows - c.y) / fh + 1;
  mask.setTo(cv::GC_PR_BGD);
  rectangle(-10, -10, 10, -1.1, cv::GC_BGD);
  rectangle(-10, -10, -1.3, 0.9, cv::GC_BGD);
  rectangle(1.3, -10, 10, 0.9, cv::GC_BGD);
  ellipse(0, -0.1, 0.62, 0.8, cv::GC_PR_FGD);
  ellipse(0, 1.9, 1.5, 1.1, cv::GC_PR_FGD);
  rectangle(-1.5, 1.9, 1.5, below, cv::GC_PR_FGD);
  ellipse(0, 0, 0.3, 0.38, cv::GC_FGD);
  rectangle(-0.15, 0, 0.15, 1.2, cv::GC_FGD);
}

// The part of the picture GrabCut looks at: the person's outline with a margin of background.
cv::Rect workingArea(cv::Size size, cv::Point2d c, double fw, double fh) {
  const cv::Rect area(cv::Point(cvRound(c.x - 1.8 * fw), cvRound(c.y - 1.3 * fh)),
                      cv::Point(cvRound(c.x + 1.8 * fw), size.height));
  return area & cv::Rect(0, 0, size.width, size.height);
}

}  // namespace

struct OpenCVPersonSegmenter final : PersonSegmenter::Impl {
  using Detail = PersonSegmenter::Detail;
  OpenCVPersonSegmenter(Detail detail, opencv::FaceCascade cascade) : detail(detail), cascade(std::move(cascade)) {}
  std::expected<std::optional<PersonMask>, ImageAnalysisError> segment(const PixelBuffer& picture) override;

  Detail detail;
  opencv::FaceCascade cascade;
  // The face of the last frame, as fractions of it, and the frames since the whole picture was
  // searched: a stream's speaker is looked for near where they were, and the whole picture is
  // searched again now and then for a larger face elsewhere.
  std::optional<cv::Rect2d> lastFace;
  int sinceWholeSearch = 0;
  // The colour models GrabCut learnt of the person and the background when the whole picture was
  // last searched. While the speaker is followed from frame to frame they are reused as they are,
  // which leaves GrabCut a single cut to make; a whole search learns them afresh.
  cv::Mat backgroundModel, foregroundModel;
  bool followed = false;

  std::optional<cv::Rect> largestFace(const cv::Mat& grey);
};

// Frames between searches of the whole picture while the speaker is found near the last place.
constexpr int kWholeSearchEvery = 15;

std::optional<cv::Rect> OpenCVPersonSegmenter::largestFace(const cv::Mat& grey) {
  const cv::Size size = grey.size();
  std::vector<cv::Rect> faces;
  if (lastFace && sinceWholeSearch < kWholeSearchEvery) {
    const cv::Rect near(cvRound(lastFace->x * size.width), cvRound(lastFace->y * size.height),
                        cvRound(lastFace->width * size.width), cvRound(lastFace->height * size.height));
    faces = cascade.detectNear(grey, near);
    ++sinceWholeSearch;
  }
  followed = !faces.empty();
  if (faces.empty()) {
    faces = cascade.detect(grey);
    sinceWholeSearch = 0;
  }
  if (faces.empty()) {
    lastFace.reset();
    return std::nullopt;
  }
  // The largest face; the first of equal ones.
  const cv::Rect face = *std::max_element(
      faces.begin(), faces.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });
  lastFace = cv::Rect2d(static_cast<double>(face.x) / size.width, static_cast<double>(face.y) / size.height,
                        static_cast<double>(face.width) / size.width,
                        static_cast<double>(face.height) / size.height);
  return face;
}

std::expected<std::unique_ptr<PersonSegmenter::Impl>, ImageAnalysisError> makeOpenCVPersonSegmenter(
    PersonSegmenter::Detail detail) {
  auto cascade = opencv::FaceCascade::load();
  if (!cascade) return std::unexpected(ImageAnalysisError::modelMissing);
  return std::make_unique<OpenCVPersonSegmenter>(detail, std::move(*cascade));
}

std::expected<std::optional<PersonMask>, ImageAnalysisError> OpenCVPersonSegmenter::segment(
    const PixelBuffer& picture) {
  if (!picture.isValid()) return std::unexpected(ImageAnalysisError::invalidPicture);
  try {
    const cv::Mat grey = opencv::greyFitting(picture, FaceDetector::kSearchSide);
    const std::optional<cv::Rect> found = largestFace(grey);
    if (!found) return std::nullopt;
    const cv::Rect face = *found;

    const bool fast = detail == Detail::fast;
    const cv::Mat colour = opencv::colourFitting(picture, fast ? PersonSegmenter::kFastSide : PersonSegmenter::kAccurateSide);
    const double sx = static_cast<double>(colour.cols) / grey.cols;
    const double sy = static_cast<double>(colour.rows) / grey.rows;
    const double fw = face.width * sx, fh = face.height * sy;
    const cv::Point2d centre((face.x + face.width / 2.0) * sx, (face.y + face.height / 2.0) * sy);

    cv::Mat seed(colour.size(), CV_8U);
    drawSeed(seed, centre, fw, fh);
    const cv::Rect area = workingArea(colour.size(), centre, fw, fh);
    cv::Mat labels = seed(area).clone();
    const int background = cv::countNonZero((labels == cv::GC_BGD) | (labels == cv::GC_PR_BGD));
    if (background >= kLeastBackground) {
      const bool learnt = followed && !backgroundModel.empty();
      cv::grabCut(colour(area), labels, cv::Rect(), backgroundModel, foregroundModel,
                  learnt ? 1
                  : fast ? kFastRounds
                         : kAccurateRounds,
                  learnt ? cv::GC_EVAL_FREEZE_MODEL : cv::GC_INIT_WITH_MASK);
    }

    // Person where GrabCut says certainly or probably (the labels' lowest bit), and only the part
    // joined to the face: stray patches of the background's colours drop out.
    cv::Mat person = cv::Mat::zeros(colour.size(), CV_8U);
    cv::Mat inside = person(area);
    cv::bitwise_and(labels, cv::Scalar(1), inside);
    cv::Mat components;
    cv::connectedComponents(person, components, 8, CV_32S);
    const cv::Point seedPoint(std::clamp(cvRound(centre.x), 0, colour.cols - 1),
                              std::clamp(cvRound(centre.y), 0, colour.rows - 1));
    const int faceComponent = components.at<int>(seedPoint);
    person = faceComponent > 0 ? (components == faceComponent) : cv::Mat::zeros(colour.size(), CV_8U);
    cv::GaussianBlur(person, person, cv::Size(0, 0), std::max(1.0, kFeather * fw));

    PersonMask mask{colour.cols, colour.rows, {}};
    mask.coverage.assign(person.datastart, person.dataend);
    return mask;
  } catch (const cv::Exception&) {
    return std::unexpected(ImageAnalysisError::analysisFailed);
  }
}

}  // namespace vx::vision
