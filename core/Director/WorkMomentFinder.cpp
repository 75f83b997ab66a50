#include "core/Director/WorkMomentFinder.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/Util/UUID.h"

namespace vx {

namespace {

// Unit coordinates per share of the longer side, across and down.
struct Proportion {
  double x = 1;
  double y = 1;
};

Proportion proportionOf(Size2 size) {
  if (size.width <= 0 || size.height <= 0) return {};
  const double longer = static_cast<double>(std::max(size.width, size.height));
  return {longer / static_cast<double>(size.width), longer / static_cast<double>(size.height)};
}

}  // namespace

bool WorkMomentFinder::applies(const RecordingMetadata& metadata) {
  return !metadata.cursorSamples.empty() && metadata.clicks.empty() && !metadata.cursorEmbedded &&
         metadata.health.keyboardCaptured == false;
}

std::vector<WorkMomentFinder::Rest> WorkMomentFinder::rests(std::span<const CursorSample> samples,
                                                            double duration, Size2 pictureSize) {
  const Proportion p = proportionOf(pictureSize);
  const auto within = [&](const CursorSample& a, const CursorSample& b) {
    const double dx = (a.position.x - b.position.x) / p.x, dy = (a.position.y - b.position.y) / p.y;
    return std::hypot(dx, dy) <= kRestReach;
  };
  std::vector<Rest> found;
  for (std::size_t i = 0; i < samples.size();) {
    const CursorSample& anchor = samples[i];
    double x = anchor.position.x, y = anchor.position.y;
    std::size_t j = i + 1;
    for (; j < samples.size() && within(anchor, samples[j]); ++j) {
      x += samples[j].position.x;
      y += samples[j].position.y;
    }
    const double end = j < samples.size() ? samples[j].t : std::max(duration, samples[j - 1].t);
    if (std::isfinite(anchor.t) && end - anchor.t >= kShortestRest) {
      const double n = static_cast<double>(j - i);
      Rest rest{anchor.t, end, {x / n, y / n}};
      if (!found.empty()) rest.after = found.back().end;
      found.push_back(rest);
    }
    i = j;
  }
  return found;
}

WorkMomentFinder::WorkMomentFinder(const RecordingMetadata& metadata)
    : WorkMomentFinder(rests(metadata.cursorSamples.get(), metadata.duration, metadata.captureSize),
                       metadata.captureSize) {}

WorkMomentFinder::WorkMomentFinder(std::vector<Rest> rests, Size2 pictureSize)
    : rests_(std::move(rests)), pictureSize_(pictureSize) {
  for (std::size_t r = 0; r < rests_.size(); ++r) {
    const Rest& rest = rests_[r];
    const double before = rest.start - kLooksBefore[0];
    if (before >= 0 && before > rest.after) {
      looks_.push_back({before, r, LookKind::before});
      for (std::size_t i = 1; i < std::size(kLooksBefore); ++i)
        looks_.push_back({rest.start - kLooksBefore[i], r, LookKind::beforeAgain});
    }
    double t = rest.start + kSettle;
    looks_.push_back({t, r, LookKind::first});
    // No picture after the longest wait is looked at but the one that may show the change made
    // just before it.
    const double last = std::min(rest.end, rest.start + kLongestWait + kLookEvery);
    for (t += kLookEvery; t < last; t += kLookEvery) looks_.push_back({t, r, LookKind::later});
    if (last - looks_.back().time > kLookEvery / 4) looks_.push_back({last, r, LookKind::later});
  }
  times_.reserve(looks_.size());
  for (const Look& look : looks_) times_.push_back(look.time);
}

bool WorkMomentFinder::looksAtNext() const {
  if (next_ >= looks_.size()) return false;
  switch (looks_[next_].kind) {
    case LookKind::before:
      return true;
    case LookKind::beforeAgain:
      return before_.has_value();
    case LookKind::first:
      return !changedBefore_;
    case LookKind::later:
      return !done_ && first_.has_value();
  }
  return false;
}

int WorkMomentFinder::changeAtPointer(const CoarsePicture& picture, const CoarsePicture& reference,
                                      const Rest& rest) const {
  const Proportion p = proportionOf(pictureSize_);
  const auto around = [&](double reach) {
    return NormalizedRect{rest.position.x - reach * p.x, rest.position.y - reach * p.y, 2 * reach * p.x,
                          2 * reach * p.y};
  };
  return picture.changedCellsReaching(reference, around(kNearReach), around(kTouchReach));
}

void WorkMomentFinder::see(const CoarsePicture* picture) {
  if (next_ >= looks_.size()) return;
  const std::size_t index = next_++;
  const Look& look = looks_[index];
  const Rest& rest = rests_[look.rest];
  switch (look.kind) {
    case LookKind::before:
      before_ = picture ? std::optional(*picture) : std::nullopt;
      return;
    case LookKind::beforeAgain:
      // Against the first look before and the one just before it, so that an animation whose
      // period happens to match one interval between looks still shows.
      if (before_ && picture) {
        const bool changed =
            changeAtPointer(*picture, *before_, rest) >= kLeastChangedCells ||
            (lastBefore_ && changeAtPointer(*picture, *lastBefore_, rest) >= kLeastChangedCells);
        changedBefore_ = changedBefore_ || changed;
        stillBefore_ = !changedBefore_;
        lastBefore_ = *picture;
      } else {
        stillBefore_ = false;
      }
      return;
    case LookKind::first:
      // Without a look before the pointer came, only a look of the rest that shows no change
      // tells that the place does not change by itself.
      first_ = picture && !changedBefore_ ? std::optional(*picture) : std::nullopt;
      stillSince_ = stillBefore_;
      pending_.reset();
      before_.reset();
      lastBefore_.reset();
      done_ = changedBefore_;
      changedBefore_ = stillBefore_ = false;
      return;
    case LookKind::later:
      break;
  }
  if (done_ || !first_ || !picture) return;
  if (pending_) {
    // A change at a place not seen still is a person's where what it made then holds; an
    // animation goes on changing.
    done_ = true;
    if (changeAtPointer(*picture, *pending_, rest) < kLeastChangedCells) addMoment(pendingAt_, rest);
    return;
  }
  if (changeAtPointer(*picture, *first_, rest) < kLeastChangedCells) {
    stillSince_ = true;
    return;
  }
  const double madeBy = looks_[index - 1].time;
  // One judgement a rest: a change after the longest wait is the place's own.
  if (madeBy > rest.start + kLongestWait) {
    done_ = true;
    return;
  }
  if (!stillSince_) {
    pending_ = *picture;
    pendingAt_ = madeBy;
    return;
  }
  done_ = true;
  addMoment(madeBy, rest);
}

void WorkMomentFinder::addMoment(double at, const Rest& rest) {
  ClickEvent moment(UUID::random(), at, rest.position, MouseButton::left);
  moment.isInferred = true;
  moments_.push_back(std::move(moment));
}

}  // namespace vx
