#pragma once
// Where a newly added item (a title, a privacy region, a zoom) lies on the timeline.

#include <optional>
#include <span>

namespace vx {

struct AddedSpan {
  double start = 0;
  double duration = 0;
  bool operator==(const AddedSpan&) const = default;

  // The shortest item an add makes, however short the timeline.
  static constexpr double kShortest = 0.1;

  // An item of `usual` length asked for at `at` on a timeline `length` seconds long: moved back so
  // that it ends by the timeline's end, never before `earliest` nor 0, and cut short only where
  // moving back cannot keep its length. A timeline without a length keeps the item as asked.
  static AddedSpan placed(double at, double usual, double length, double earliest = 0);
  // An item that lasts from `at` to the timeline's end, but at least `shortest`: near the end it
  // keeps that much and is moved back to end with the timeline.
  static AddedSpan reachingEnd(double at, double length, double shortest);
  // An item of `usual` length asked for at `at`, in the first stretch from there on that is free
  // of the `taken` spans (in any order) by `gap` on either side: placed there as `placed` places it
  // on a timeline, the stretch standing for the timeline, and a stretch that cannot hold `shortest`
  // passed over. None when no stretch that starts before `latestStart` holds it.
  static std::optional<AddedSpan> inFreeStretch(double at, double usual, double shortest, double length,
                                                std::span<const AddedSpan> taken, double gap,
                                                double latestStart);
};

}  // namespace vx
