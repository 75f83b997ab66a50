#include "core/Project/TimelineMath.h"

#include <algorithm>

namespace vx::TimelineMath {

std::optional<TimeRange> map(double start, double duration, const TimeRange& removing) {
  const double a = removing.start;
  const double b = removing.end();
  const double end = start + duration;
  if (end <= a) return TimeRange{start, duration};
  if (start >= b) return TimeRange{start - removing.duration, duration};

  const double head = a - start;
  const double tail = end - b;
  double kept = 0;
  if (head >= 0 && tail >= 0) {
    kept = head + tail;
  } else if (head >= 0) {
    kept = head;
  } else if (tail >= 0) {
    kept = tail;
  } else {
    return std::nullopt;
  }
  if (!(kept > kShortestRemainder)) return std::nullopt;
  return TimeRange{std::min(a, start), kept};
}

std::optional<double> map(double time, const TimeRange& removing) {
  if (time < removing.start) return time;
  if (time >= removing.end()) return time - removing.duration;
  return std::nullopt;
}

std::vector<Piece> split(double start, double sourceStart, double duration, const TimeRange& removing,
                         double speed) {
  const double a = removing.start;
  const double b = removing.end();
  const double end = start + duration;
  if (end <= a) return {{start, sourceStart, duration}};
  if (start >= b) return {{start - removing.duration, sourceStart, duration}};

  std::vector<Piece> pieces;
  if (start < a) pieces.push_back({start, sourceStart, a - start});
  if (end > b) pieces.push_back({a, sourceStart + (b - start) * speed, end - b});
  std::erase_if(pieces, [](const Piece& p) { return !(p.duration > kShortestRemainder); });
  return pieces;
}

}  // namespace vx::TimelineMath
