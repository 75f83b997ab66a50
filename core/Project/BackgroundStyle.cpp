#include "core/Project/BackgroundStyle.h"

#include <array>
#include <optional>
#include <utility>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {

using Style = BackgroundStyle;

// The case data as JSON records of their own, so that each case reads its keys as required.
template <class Payload>
struct Coded;

template <>
struct Coded<Style::Solid> {
  Style::Solid payload;
  static Coded decode(const JSONReader& r) { return {{r.required<RGBAColor>("_0")}}; }
  void encode(JSONWriter& w) const { w.set("_0", payload.color); }
};
template <>
struct Coded<Style::LinearGradient> {
  Style::LinearGradient payload;
  static Coded decode(const JSONReader& r) {
    return {{r.required<std::vector<RGBAColor>>("colors"), r.required<double>("angle")}};
  }
  void encode(JSONWriter& w) const {
    w.set("colors", payload.colors);
    w.set("angle", payload.angle);
  }
};
template <>
struct Coded<Style::RadialGradient> {
  Style::RadialGradient payload;
  static Coded decode(const JSONReader& r) {
    return {{r.required<std::vector<RGBAColor>>("colors"), r.required<UnitPoint2>("center")}};
  }
  void encode(JSONWriter& w) const {
    w.set("colors", payload.colors);
    w.set("center", payload.center);
  }
};
template <>
struct Coded<Style::Mesh> {
  Style::Mesh payload;
  static Coded decode(const JSONReader& r) {
    return {{r.required<std::vector<RGBAColor>>("colors"), r.required<std::int64_t>("seed")}};
  }
  void encode(JSONWriter& w) const {
    w.set("colors", payload.colors);
    w.set("seed", payload.seed);
  }
};
template <>
struct Coded<Style::Aurora> {
  Style::Aurora payload;
  static Coded decode(const JSONReader& r) {
    return {{r.required<std::vector<RGBAColor>>("colors"), r.required<double>("speed")}};
  }
  void encode(JSONWriter& w) const {
    w.set("colors", payload.colors);
    w.set("speed", payload.speed);
  }
};
template <>
struct Coded<Style::Image> {
  Style::Image payload;
  static Coded decode(const JSONReader& r) {
    return {{r.required<std::string>("assetName"), r.required<double>("blur")}};
  }
  void encode(JSONWriter& w) const {
    w.set("assetName", payload.assetName);
    w.set("blur", payload.blur);
  }
};
template <>
struct Coded<Style::None> {
  Style::None payload;
  static Coded decode(const JSONReader&) { return {}; }
  void encode(JSONWriter&) const {}
};

struct CaseInfo {
  std::string_view name;
  std::string_view displayName;
};

// In the order of the variant's alternatives.
constexpr std::array<CaseInfo, 7> kCases = {{
    {"solid", "Solid"},
    {"linearGradient", "Gradient"},
    {"radialGradient", "Radial"},
    {"mesh", "Mesh"},
    {"aurora", "Aurora"},
    {"image", "Image"},
    {"none", "None"},
}};
static_assert(kCases.size() == std::variant_size_v<decltype(Style::value)>);

template <class Payload>
Style readCase(const JSONReader& payload) {
  return {payload.read<Coded<Payload>>().payload};
}

Style readCase(std::size_t index, const JSONReader& payload) {
  switch (index) {
    case 0:
      return readCase<Style::Solid>(payload);
    case 1:
      return readCase<Style::LinearGradient>(payload);
    case 2:
      return readCase<Style::RadialGradient>(payload);
    case 3:
      return readCase<Style::Mesh>(payload);
    case 4:
      return readCase<Style::Aurora>(payload);
    case 5:
      return readCase<Style::Image>(payload);
    default:
      return readCase<Style::None>(payload);
  }
}

}  // namespace

std::string_view BackgroundStyle::displayName() const { return kCases[value.index()].displayName; }

std::string_view BackgroundStyle::caseName() const { return kCases[value.index()].name; }

BackgroundStyle BackgroundStyle::decode(const JSONReader& r) {
  const std::optional<std::size_t> found = r.caseKey(kCases);
  if (!found) return {};
  const JSONReader payload = r[kCases[*found].name];
  Style style = readCase(*found, payload);
  if (r.failed()) return {};
  return style;
}

void BackgroundStyle::encode(JSONWriter& w) const {
  JSONWriter payload = w.field(caseName());
  std::visit([&](const auto& data) { payload.write(Coded<std::decay_t<decltype(data)>>{data}); }, value);
}

}  // namespace vx

std::size_t std::hash<vx::BackgroundStyle>::operator()(const vx::BackgroundStyle& style) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = style.value.index();
  const auto colour = [&](const vx::RGBAColor& c) { combine(seed, std::hash<vx::RGBAColor>{}(c)); };
  const auto colours = [&](const std::vector<vx::RGBAColor>& list) {
    combine(seed, list.size());
    for (const auto& c : list) colour(c);
  };
  std::visit(
      [&](const auto& data) {
        using T = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<T, vx::BackgroundStyle::Solid>) {
          colour(data.color);
        } else if constexpr (std::is_same_v<T, vx::BackgroundStyle::LinearGradient>) {
          colours(data.colors);
          combine(seed, ofDouble(data.angle));
        } else if constexpr (std::is_same_v<T, vx::BackgroundStyle::RadialGradient>) {
          colours(data.colors);
          combine(seed, std::hash<vx::UnitPoint2>{}(data.center));
        } else if constexpr (std::is_same_v<T, vx::BackgroundStyle::Mesh>) {
          colours(data.colors);
          combine(seed, std::hash<std::int64_t>{}(data.seed));
        } else if constexpr (std::is_same_v<T, vx::BackgroundStyle::Aurora>) {
          colours(data.colors);
          combine(seed, ofDouble(data.speed));
        } else if constexpr (std::is_same_v<T, vx::BackgroundStyle::Image>) {
          combine(seed, ofText(data.assetName));
          combine(seed, ofDouble(data.blur));
        }
      },
      style.value);
  return seed;
}
