#pragma once
// Once the preview has shown a document's picture, a renderer of the warm-up's own, on a thread at
// the background priority, draws that document once at each place whose picture takes paths that
// none before it took (the composite's paths, the region effects' kinds), into a picture nobody
// sees. A software rasteriser compiles each program on its first dispatch in a context and keeps
// it in Mesa's shader cache: a render lane meeting the program later loads it from there rather
// than compiling it while a scrub waits for its picture. The render lanes never wait for it: it
// yields the processor to them, and a newer document ends the one under way between two pictures.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/Size2.h"
#include "render/Source/PreviewFrameLoader.h"

namespace vx {

class FrameComposer;
class SerialQueue;

class PreviewWarmUp {
 public:
  // A document as the lanes draw it: its pictures are those of a frame it showed (the programs
  // depend on the pictures' sizes and the paths taken, not on what they show).
  struct Document {
    std::shared_ptr<const DemoProject> project;
    std::optional<ProjectPackage> package;
    Size2 canvas;
    PreviewFrameLoader::Frame frame;
  };

  static constexpr const char* kQueueLabel = "com.vexmara.preview.warm-up";
  // Places of a document whose paths are looked at, at most (spread evenly over its length), and
  // pictures drawn for one document, at most.
  static constexpr int kPlacesLookedAt = 2400;
  static constexpr int kPicturesDrawn = 12;

  PreviewWarmUp();
  // Ends the picture under way; a document waiting is dropped.
  ~PreviewWarmUp();
  PreviewWarmUp(const PreviewWarmUp&) = delete;
  PreviewWarmUp& operator=(const PreviewWarmUp&) = delete;

  // Returns at once. Replaces a document not yet begun; one under way ends after its picture.
  void warm(Document document);
  // Waits until no document waits or is being drawn (tests).
  void waitUntilIdle() const;
  // Pictures drawn for warm-ups so far.
  std::uint64_t drawn() const;

  // A place of a document and the paths its picture takes, as a key.
  struct Place {
    double at = 0;
    std::string paths;
  };
  // The places of `document` whose paths differ from every earlier one's and from those in `seen`,
  // in order, at most `most`; `composer` draws `document` at its canvas. The look stops early
  // once `stop` (when given) says so.
  static std::vector<Place> newPaths(const Document& document, const FrameComposer& composer,
                                     const std::set<std::string>& seen, int most = kPicturesDrawn,
                                     const std::function<bool()>& stop = {});

 private:
  struct Drawing;
  void run();
  // Whether a newer document waits or the warm-up stops.
  bool overtaken() const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<Document> next_;
  bool running_ = false;
  bool stopping_ = false;
  std::uint64_t drawn_ = 0;
  // The document last handed in, held so that its address names it: the same again (a scrub's
  // next picture) is not warmed up again.
  const DemoProject* last_ = nullptr;
  std::shared_ptr<const DemoProject> lastHeld_;
  Size2 lastCanvas_;
  Size2 lastScreen_;
  // On the warm-up's thread only.
  std::unique_ptr<Drawing> drawing_;
  // Last, so that it stops first.
  std::unique_ptr<SerialQueue> queue_;
};

}  // namespace vx
