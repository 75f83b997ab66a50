// The pointer smoothing setting: the recorded path is re-smoothed on the model's worker queue, and
// the setting lands with its path in one edit once the newest amount asked for is done.
#include <atomic>
#include <memory>
#include <utility>

#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "core/Director/CursorSmoother.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

namespace {

constexpr std::string_view kSmoothingLabel = "Cursor Smoothing";

const CowVector<CursorSample>& recordedPath(const RecordingMetadata& metadata) {
  return metadata.rawCursorSamples ? *metadata.rawCursorSamples : metadata.cursorSamples;
}

}  // namespace

struct AppModel::Resmoothing {
  // The newest request; the worker skips any other that has not started yet.
  std::uint64_t generation = 0;
  std::shared_ptr<std::atomic<std::uint64_t>> newest = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::optional<double> pending;
  // The document the newest request smooths.
  std::optional<DemoProject> from;
  // Whether it was asked inside a gesture, whether that gesture has ended since, and whether the
  // gesture had made its undo step when it was asked.
  bool askedInGesture = false;
  bool gestureEnded = false;
  bool gestureHadStep = false;
  // A result that waits for another gesture to end, so that it does not become part of that one.
  std::function<void()> waiting;
  Subscription gestureWatch;
};

void AppModel::setCursorSmoothing(double amount) {
  const auto ticket = document_->openProjectTicket();
  if (!ticket || !document_->project.get()) return;
  // Without a path there is nothing to wait for.
  if (recordedPath(document_->project.get()->metadata).empty()) {
    withdrawCursorSmoothing();
    document_->edit(kSmoothingLabel, [&](DemoProject& p) {
      p.cursor.smoothing = amount;
      resmoothCursor(p);
    });
    return;
  }
  if (!resmoothing_) {
    resmoothing_ = std::make_shared<Resmoothing>();
    resmoothing_->gestureWatch = document_->gestureDepth.subscribe([this](const int& depth) {
      Resmoothing& r = *resmoothing_;
      if (depth != 0 || !r.pending) return;
      r.gestureEnded = true;
      if (r.waiting) onMain(std::exchange(r.waiting, nullptr));
    });
  }
  Resmoothing& r = *resmoothing_;
  r.pending = amount;
  r.askedInGesture = document_->gestureDepth.get() > 0;
  r.gestureEnded = false;
  r.gestureHadStep = r.askedInGesture && document_->gestureHasBaseline.get();
  startResmoothing(*ticket, amount);
}

std::optional<double> AppModel::pendingCursorSmoothing() const {
  return resmoothing_ ? resmoothing_->pending : std::nullopt;
}

void AppModel::startResmoothing(const ProjectTicket& ticket, double amount) {
  Resmoothing& r = *resmoothing_;
  const std::uint64_t generation = ++r.generation;
  r.newest->store(generation);
  r.waiting = nullptr;
  r.from = *document_->project.get();
  const RecordingMetadata& metadata = r.from->metadata;
  background_->async([this, toMain = mainHandoff(), newest = r.newest, generation, ticket, amount,
                      raw = recordedPath(metadata), clicks = metadata.clicks]() mutable {
    if (newest->load() != generation) return;
    CowVector<CursorSample> smoothed = resmoothedPath(raw, clicks.get(), amount);
    toMain([this, generation, ticket = std::move(ticket), amount, raw = std::move(raw),
            clicks = std::move(clicks), smoothed = std::move(smoothed)]() mutable {
      finishResmoothing(generation, ticket, amount, raw, clicks, std::move(smoothed));
    });
  });
}

void AppModel::withdrawCursorSmoothing() {
  if (!resmoothing_ || !resmoothing_->pending) return;
  Resmoothing& r = *resmoothing_;
  r.newest->store(++r.generation);
  r.pending.reset();
  r.from.reset();
  r.waiting = nullptr;
}

void AppModel::finishResmoothing(std::uint64_t generation, const ProjectTicket& ticket, double amount,
                                 const CowVector<CursorSample>& raw, const CowVector<ClickEvent>& clicks,
                                 CowVector<CursorSample> smoothed) {
  if (!resmoothing_ || generation != resmoothing_->generation) return;
  Resmoothing& r = *resmoothing_;
  if (!document_->isOpen(ticket) || !document_->project.get()) {
    withdrawCursorSmoothing();
    return;
  }
  const bool insideItsGesture = r.askedInGesture && !r.gestureEnded;
  if (!insideItsGesture && document_->gestureDepth.get() > 0) {
    r.waiting = [this, generation, ticket, amount, raw, clicks, smoothed = std::move(smoothed)]() mutable {
      finishResmoothing(generation, ticket, amount, raw, clicks, std::move(smoothed));
    };
    return;
  }
  const DemoProject& now = *document_->project.get();
  if (recordedPath(now.metadata) != raw || now.metadata.clicks != clicks) {
    // Another edit changed the path or the clicks meanwhile: that edit keeps its own step, and the
    // path is smoothed again from the document as it is now.
    r.askedInGesture = insideItsGesture;
    startResmoothing(ticket, amount);
    return;
  }
  // A gesture that has ended keeps the result in its one step only while nothing came after it.
  const bool joinsEndedGesture = !insideItsGesture && r.gestureHadStep && now == *r.from;
  r.pending.reset();
  r.from.reset();
  const auto apply = [&](DemoProject& p) {
    p.cursor.smoothing = amount;
    p.metadata.rawCursorSamples = raw;
    p.metadata.cursorSamples = std::move(smoothed);
  };
  if (insideItsGesture || !joinsEndedGesture) {
    document_->edit(kSmoothingLabel, apply);
    return;
  }
  document_->editJoiningLastStep(kSmoothingLabel, apply);
}

}  // namespace vx
