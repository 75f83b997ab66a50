#include "core/Project/OverlayKind.h"

#include <array>
#include <optional>
#include <utility>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {

using Kind = OverlayKind;

// The payload of each case as a JSON record of its own, so that each case reads its keys as
// required.
template <class Payload>
struct Coded;

template <>
struct Coded<Kind::Title> {
  Kind::Title payload;
  static Coded decode(const JSONReader& r) {
    return {{r.required<std::string>("_0"), r.optional<std::string>("subtitle")}};
  }
  void encode(JSONWriter& w) const {
    w.set("_0", payload.text);
    w.set("subtitle", payload.subtitle);
  }
};
template <>
struct Coded<Kind::Callout> {
  Kind::Callout payload;
  static Coded decode(const JSONReader& r) { return {{r.required<std::string>("_0")}}; }
  void encode(JSONWriter& w) const { w.set("_0", payload.text); }
};
template <>
struct Coded<Kind::Keycap> {
  Kind::Keycap payload;
  static Coded decode(const JSONReader& r) { return {{r.required<std::vector<std::string>>("_0")}}; }
  void encode(JSONWriter& w) const { w.set("_0", payload.keys); }
};
template <>
struct Coded<Kind::Command> {
  Kind::Command payload;
  static Coded decode(const JSONReader& r) { return {{r.required<std::string>("_0")}}; }
  void encode(JSONWriter& w) const { w.set("_0", payload.text); }
};
template <>
struct Coded<Kind::Code> {
  Kind::Code payload;
  static Coded decode(const JSONReader& r) {
    return {{r.required<std::string>("_0"), r.required<std::string>("language")}};
  }
  void encode(JSONWriter& w) const {
    w.set("_0", payload.text);
    w.set("language", payload.language);
  }
};
template <>
struct Coded<Kind::Blur> {
  Kind::Blur payload;
  static Coded decode(const JSONReader& r) {
    return {{r.required<NormalizedRect>("_0"), r.required<double>("radius")}};
  }
  void encode(JSONWriter& w) const {
    w.set("_0", payload.region);
    w.set("radius", payload.radius);
  }
};
template <>
struct Coded<Kind::Highlight> {
  Kind::Highlight payload;
  static Coded decode(const JSONReader& r) { return {{r.required<NormalizedRect>("_0")}}; }
  void encode(JSONWriter& w) const { w.set("_0", payload.region); }
};
template <>
struct Coded<Kind::Arrow> {
  Kind::Arrow payload;
  static Coded decode(const JSONReader& r) {
    return {{r.required<UnitPoint2>("from"), r.required<UnitPoint2>("to")}};
  }
  void encode(JSONWriter& w) const {
    w.set("from", payload.from);
    w.set("to", payload.to);
  }
};
template <>
struct Coded<Kind::Box> {
  Kind::Box payload;
  static Coded decode(const JSONReader& r) { return {{r.required<NormalizedRect>("_0")}}; }
  void encode(JSONWriter& w) const { w.set("_0", payload.region); }
};
template <>
struct Coded<Kind::Mask> {
  Kind::Mask payload;
  static Coded decode(const JSONReader& r) { return {{r.required<NormalizedRect>("_0")}}; }
  void encode(JSONWriter& w) const { w.set("_0", payload.region); }
};

struct OverlayCase {
  std::string_view name;
  std::string_view displayName;
};

// In the order of the variant's alternatives.
constexpr std::array<OverlayCase, 10> kOverlayCases = {{
    {"title", "Title"},
    {"callout", "Callout"},
    {"keycap", "Keyboard"},
    {"command", "Command"},
    {"code", "Code"},
    {"blur", "Blur"},
    {"highlight", "Highlight"},
    {"arrow", "Arrow"},
    {"box", "Box"},
    {"mask", "Mask"},
}};
static_assert(kOverlayCases.size() == std::variant_size_v<decltype(Kind::value)>);

template <std::size_t I>
Kind readCase(std::size_t index, const JSONReader& payload) {
  if constexpr (I < kOverlayCases.size()) {
    if (index == I) {
      using Payload = std::variant_alternative_t<I, decltype(Kind::value)>;
      return {payload.read<Coded<Payload>>().payload};
    }
    return readCase<I + 1>(index, payload);
  } else {
    return {};
  }
}

}  // namespace

std::string_view OverlayKind::displayName() const { return kOverlayCases[value.index()].displayName; }

std::string_view OverlayKind::caseName() const { return kOverlayCases[value.index()].name; }

bool OverlayKind::isSourceSpace() const {
  return std::visit([](const auto& c) { return inSourceSpace<std::decay_t<decltype(c)>>; }, value);
}

OverlayKind OverlayKind::decode(const JSONReader& r) {
  const std::optional<std::size_t> found = r.caseKey(kOverlayCases);
  if (!found) return {};
  Kind kind = readCase<0>(*found, r[kOverlayCases[*found].name]);
  if (r.failed()) return {};
  return kind;
}

void OverlayKind::encode(JSONWriter& w) const {
  JSONWriter payload = w.field(caseName());
  std::visit([&](const auto& data) { payload.write(Coded<std::decay_t<decltype(data)>>{data}); }, value);
}

}  // namespace vx

std::size_t std::hash<vx::OverlayKind>::operator()(const vx::OverlayKind& kind) const noexcept {
  using namespace vx::Hashing;
  using Kind = vx::OverlayKind;
  std::size_t seed = kind.value.index();
  const auto region = [&](const vx::NormalizedRect& r) { combine(seed, std::hash<vx::NormalizedRect>{}(r)); };
  std::visit(
      [&](const auto& data) {
        using T = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<T, Kind::Title>) {
          combine(seed, ofText(data.text));
          combine(seed, data.subtitle.has_value());
          if (data.subtitle) combine(seed, ofText(*data.subtitle));
        } else if constexpr (std::is_same_v<T, Kind::Callout> || std::is_same_v<T, Kind::Command>) {
          combine(seed, ofText(data.text));
        } else if constexpr (std::is_same_v<T, Kind::Keycap>) {
          combine(seed, data.keys.size());
          for (const std::string& key : data.keys) combine(seed, ofText(key));
        } else if constexpr (std::is_same_v<T, Kind::Code>) {
          combine(seed, ofText(data.text));
          combine(seed, ofText(data.language));
        } else if constexpr (std::is_same_v<T, Kind::Blur>) {
          region(data.region);
          combine(seed, ofDouble(data.radius));
        } else if constexpr (std::is_same_v<T, Kind::Arrow>) {
          combine(seed, std::hash<vx::UnitPoint2>{}(data.from));
          combine(seed, std::hash<vx::UnitPoint2>{}(data.to));
        } else {
          region(data.region);
        }
      },
      kind.value);
  return seed;
}
