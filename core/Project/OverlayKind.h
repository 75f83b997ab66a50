#pragma once
// What an overlay shows: text drawn on the canvas, an arrow, or an effect on a region of the
// recorded picture.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/Util/JSONCoding.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/UnitPoint2.h"
#include "core/Util/VariantFilter.h"

namespace vx {

struct OverlayKind {
  struct Title {
    std::string text;
    std::optional<std::string> subtitle;
    bool operator==(const Title&) const = default;
  };
  struct Callout {
    std::string text;
    bool operator==(const Callout&) const = default;
  };
  // One label per key cap ("⌘", "K").
  struct Keycap {
    std::vector<std::string> keys;
    bool operator==(const Keycap&) const = default;
  };
  struct Command {
    std::string text;
    bool operator==(const Command&) const = default;
  };
  struct Code {
    std::string text;
    std::string language;
    bool operator==(const Code&) const = default;
  };
  // Regions are unit coordinates of the recorded picture.
  struct Blur {
    NormalizedRect region;
    double radius = 0;
    bool operator==(const Blur&) const = default;
  };
  struct Highlight {
    NormalizedRect region;
    bool operator==(const Highlight&) const = default;
  };
  // Ends in unit coordinates of the canvas.
  struct Arrow {
    UnitPoint2 from;
    UnitPoint2 to;
    bool operator==(const Arrow&) const = default;
  };
  struct Box {
    NormalizedRect region;
    bool operator==(const Box&) const = default;
  };
  struct Mask {
    NormalizedRect region;
    bool operator==(const Mask&) const = default;
  };

  // The alternatives' order is the cases' number.
  using Value = std::variant<Title, Callout, Keycap, Command, Code, Blur, Highlight, Arrow, Box, Mask>;
  Value value;

  // Blur, highlight, box and mask act on regions of the recorded picture; the rest is drawn on
  // the canvas.
  template <class Case>
  static constexpr bool inSourceSpace = std::is_same_v<Case, Blur> || std::is_same_v<Case, Highlight> ||
                                        std::is_same_v<Case, Box> || std::is_same_v<Case, Mask>;
  template <class Case>
  struct DrawnOnCanvas : std::bool_constant<!inSourceSpace<Case>> {};
  // The cases drawn on the canvas, in the variant's order, followed by `More`.
  template <class... More>
  using CanvasCases = VariantFilter<Value, DrawnOnCanvas, More...>;

  static OverlayKind title(std::string text, std::optional<std::string> subtitle = std::nullopt) {
    return {Title{std::move(text), std::move(subtitle)}};
  }
  static OverlayKind callout(std::string text) { return {Callout{std::move(text)}}; }
  static OverlayKind keycap(std::vector<std::string> keys) { return {Keycap{std::move(keys)}}; }
  static OverlayKind command(std::string text) { return {Command{std::move(text)}}; }
  static OverlayKind code(std::string text, std::string language) {
    return {Code{std::move(text), std::move(language)}};
  }
  static OverlayKind blur(NormalizedRect region, double radius) { return {Blur{region, radius}}; }
  static OverlayKind highlight(NormalizedRect region) { return {Highlight{region}}; }
  static OverlayKind arrow(UnitPoint2 from, UnitPoint2 to) { return {Arrow{from, to}}; }
  static OverlayKind box(NormalizedRect region) { return {Box{region}}; }
  static OverlayKind mask(NormalizedRect region) { return {Mask{region}}; }

  // "Title", "Callout", "Keyboard", "Command", "Code", "Blur", "Highlight", "Arrow", "Box", "Mask".
  std::string_view displayName() const;
  // The case's name, which is also its JSON key ("keycap").
  std::string_view caseName() const;
  // Whether this case acts on a region of the recorded picture (inSourceSpace).
  bool isSourceSpace() const;

  // One key, the case name, holding the payload: unlabelled values under "_0", labelled ones
  // under their label. Every payload key is required except "subtitle". Keys that name no case
  // are ignored, and anything but exactly one case key fails the read.
  static OverlayKind decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const OverlayKind&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::OverlayKind> {
  std::size_t operator()(const vx::OverlayKind& kind) const noexcept;
};
