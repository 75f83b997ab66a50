#pragma once
// The full-canvas intro or outro card shown before or after the edited recording.

#include <cstddef>
#include <functional>
#include <string>

#include "core/Project/OverlayAnimation.h"
#include "core/Project/RGBAColor.h"
#include "core/Util/JSONCoding.h"

namespace vx {

struct TitleCard {
  static constexpr double kMinimumDuration = 0.3;
  static constexpr RGBAColor kDefaultBackground{0.07, 0.075, 0.09, 1};

  // The member values are the card read from an empty object.
  std::string text;
  std::string subtitle;
  double duration = 2.0;  // seconds; assigning it directly skips the floor
  RGBAColor background = kDefaultBackground;
  RGBAColor textColor = RGBAColor::white();
  double fontSize = 0.1;  // title size as a fraction of the canvas height
  OverlayAnimation animation = OverlayAnimation::fade;

  TitleCard() = default;
  // Raises the duration to 0.3 s (not a number: 0.3).
  TitleCard(std::string text, std::string subtitle, double duration, RGBAColor background,
            RGBAColor textColor, double fontSize, OverlayAnimation animation);

  // Both texts blank once spaces and tabs are trimmed (line breaks count as text). An empty card
  // counts as no card: it takes no time and never shows.
  bool isEmpty() const;

  // Progress 0…1 through the card. Unless the animation is `none`, the card eases in and out over
  // 30 % of its length at each end, but never longer than 0.35 s.
  double opacity(double progress) const;
  // The share of the title's characters shown: a typewriter card types over its first half.
  double reveal(double progress) const;

  // Every key is optional with the defaults above; the duration floor is applied after reading.
  static TitleCard decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const TitleCard&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::TitleCard> {
  std::size_t operator()(const vx::TitleCard& card) const noexcept;
};
