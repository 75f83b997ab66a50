#include "core/Project/TitleCard.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/Metadata/Hashing.h"
#include "core/Project/DocumentTime.h"
#include "core/Util/Easing.h"

namespace vx {

namespace {

// Each fade lasts this share of the card, and at most kLongestFade seconds.
constexpr double kFadeShare = 0.3;
constexpr double kLongestFade = 0.35;

double atLeastFloor(double duration) {
  return duration > TitleCard::kMinimumDuration ? duration : TitleCard::kMinimumDuration;
}

// Only tabs and the space separators, as trimming white space treats them; line breaks are text.
bool isBlank(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  for (std::int32_t i = 0; i < length;) {
    if (bytes[i] == ' ' || bytes[i] == '\t') {
      ++i;
      continue;
    }
    if (bytes[i] < 0x80) return false;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || u_charType(c) != U_SPACE_SEPARATOR) return false;
  }
  return true;
}

}  // namespace

TitleCard::TitleCard(std::string text, std::string subtitle, double duration, RGBAColor background,
                     RGBAColor textColor, double fontSize, OverlayAnimation animation)
    : text(std::move(text)),
      subtitle(std::move(subtitle)),
      duration(atLeastFloor(duration)),
      background(background),
      textColor(textColor),
      fontSize(fontSize),
      animation(animation) {}

bool TitleCard::isEmpty() const { return isBlank(text) && isBlank(subtitle); }

double TitleCard::opacity(double progress) const {
  if (animation == OverlayAnimation::none) return 1;
  const double f = kFadeShare * duration < kLongestFade ? kFadeShare : kLongestFade / duration;
  if (!(f > 0)) return 1;
  if (progress < f) return apply(Easing::easeOut, progress / f);
  if (progress > 1 - f) return 1 - apply(Easing::easeIn, (progress - (1 - f)) / f);
  return 1;
}

double TitleCard::reveal(double progress) const {
  // A progress before the card's start shows nothing rather than a negative share.
  if (animation == OverlayAnimation::typewriter && 2 * progress < 1) return std::max(2 * progress, 0.0);
  return 1;
}

TitleCard TitleCard::decode(const JSONReader& r) {
  TitleCard card;
  card.text = r.value("text", std::move(card.text));
  card.subtitle = r.value("subtitle", std::move(card.subtitle));
  card.duration = atLeastFloor(DocumentTime::value(r, "duration", card.duration));
  card.background = r.value("background", card.background);
  card.textColor = r.value("textColor", card.textColor);
  card.fontSize = r.value("fontSize", card.fontSize);
  card.animation = r.value("animation", card.animation);
  return card;
}

void TitleCard::encode(JSONWriter& w) const {
  w.set("text", text);
  w.set("subtitle", subtitle);
  w.set("duration", duration);
  w.set("background", background);
  w.set("textColor", textColor);
  w.set("fontSize", fontSize);
  w.set("animation", animation);
}

}  // namespace vx

std::size_t std::hash<vx::TitleCard>::operator()(const vx::TitleCard& card) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = ofText(card.text);
  combine(seed, ofText(card.subtitle));
  combine(seed, ofDouble(card.duration));
  combine(seed, std::hash<vx::RGBAColor>{}(card.background));
  combine(seed, std::hash<vx::RGBAColor>{}(card.textColor));
  combine(seed, ofDouble(card.fontSize));
  combine(seed, static_cast<std::size_t>(card.animation));
  return seed;
}
