#include "core/Project/RGBAColor.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {

// The Unicode space separators (general category Zs) plus tab, as UTF-8: the white space that is
// trimmed around a hex text. Line breaks are not among them and make the text invalid.
constexpr std::string_view kSpaces[] = {
    "\t",           " ",
    "\xC2\xA0",     "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87",
    "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xAF",
    "\xE2\x81\x9F", "\xE3\x80\x80",
};

std::string_view trimmedSpaces(std::string_view text) {
  for (bool trimmed = true; trimmed && !text.empty();) {
    trimmed = false;
    for (std::string_view space : kSpaces) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        trimmed = true;
      }
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        trimmed = true;
      }
    }
  }
  return text;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An unsigned hexadecimal number with an optional sign: "+" is allowed, "-" only when the value
// is zero. Nothing else: no "0x", no inner spaces, at least one digit.
std::optional<std::uint32_t> parseUnsignedHex(std::string_view digits) {
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

double channel(std::uint32_t value, int shift) {
  return static_cast<double>((value >> shift) & 0xFF) / 255.0;
}

// 0…255 with halves rounded away from zero; a component that is not a number gives 0.
int byteOf(double component) {
  if (!(component > 0)) return 0;
  return static_cast<int>(std::round(std::fmin(component, 1.0) * 255.0));
}

}  // namespace

std::optional<RGBAColor> RGBAColor::fromHex(std::string_view text) {
  text = trimmedSpaces(text);
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  const auto value = parseUnsignedHex(text);
  if (!value) return std::nullopt;
  if (text.size() == 6) return RGBAColor{channel(*value, 16), channel(*value, 8), channel(*value, 0), 1};
  return RGBAColor{channel(*value, 24), channel(*value, 16), channel(*value, 8), channel(*value, 0)};
}

std::string RGBAColor::hex() const {
  return fmt::format("#{:02X}{:02X}{:02X}", byteOf(r), byteOf(g), byteOf(b));
}

RGBAColor RGBAColor::decode(const JSONReader& r) {
  return {r.required<double>("r"), r.required<double>("g"), r.required<double>("b"), r.required<double>("a")};
}

void RGBAColor::encode(JSONWriter& w) const {
  w.set("r", r);
  w.set("g", g);
  w.set("b", b);
  w.set("a", a);
}

}  // namespace vx

std::size_t std::hash<vx::RGBAColor>::operator()(const vx::RGBAColor& color) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = ofDouble(color.r);
  combine(seed, ofDouble(color.g));
  combine(seed, ofDouble(color.b));
  combine(seed, ofDouble(color.a));
  return seed;
}
