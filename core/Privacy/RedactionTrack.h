#pragma once
// One covered item of the screen recording over source time: its kind, the hash of its text (the
// text itself is never kept), the rectangle's path through keyframes and how it is drawn.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Privacy/RedactionKeyframe.h"
#include "core/Privacy/RedactionStyle.h"
#include "core/Privacy/SensitiveKind.h"
#include "core/Util/CowVector.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/UUID.h"

namespace vx {

struct RedactionTrack {
  // A hand edit holds the old rectangle this long before the edit time.
  static constexpr double kHoldLead = 1.0 / 240;
  // Keyframes closer than this count as being at the same time.
  static constexpr double kSameTime = 1.0 / 480;

  UUID id;
  SensitiveKind kind = SensitiveKind::custom;
  std::string label;
  std::string textHash;
  // The recording asset the times and rectangles refer to; none: any asset.
  std::optional<std::string> asset;
  double start = 0;  // source seconds, both ends covered
  double end = 0;
  // In ascending `t`. Shared between document copies until one changes it, since a long scan
  // leaves many keyframes.
  CowVector<RedactionKeyframe> keyframes;
  RedactionStyle style = RedactionStyle::mask;
  bool isEnabled = true;
  // Made by a scan and not edited since.
  bool isAutomatic = false;

  RedactionTrack() = default;
  // Sorts the keyframes by time (stably) and raises `end` to `start`.
  RedactionTrack(UUID id, SensitiveKind kind, std::string label, std::string textHash,
                 std::optional<std::string> asset, double start, double end,
                 std::vector<RedactionKeyframe> keyframes, RedactionStyle style, bool isEnabled,
                 bool isAutomatic);

  double duration() const { return end - start; }

  // The covered rectangle at source time `t`, interpolated between the keyframes around it and
  // held at the first and last; none outside start…end or without keyframes.
  std::optional<NormalizedRect> rect(double at) const;

  // A hand edit: from `from` on the track follows `rect`, later motion kept relative to it, and
  // the path before the edit stays as it was. A track without keyframes is left as it is.
  void adjust(const NormalizedRect& to, double from);

  // Every key but "asset" is required; values are kept as stored (not sorted, not clamped).
  static RedactionTrack decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const RedactionTrack&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::RedactionTrack> {
  std::size_t operator()(const vx::RedactionTrack& track) const noexcept;
};
