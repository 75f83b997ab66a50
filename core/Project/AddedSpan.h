#pragma once
// Where a newly added item (a title, a privacy region, a zoom) lies on the timeline.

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
};

}  // namespace vx
