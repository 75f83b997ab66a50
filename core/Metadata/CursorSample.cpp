#include "core/Metadata/CursorSample.h"

#include <cmath>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {

constexpr double kTimeScale = 10000;       // 0.1 ms
constexpr double kPositionScale = 100000;  // 0.00001 of the frame

// Rounds to 1/scale, halves away from zero. Beyond 1e15 a double has no fraction left at these
// scales, and scaling it could overflow to infinity, so it is kept as it is.
double roundedTo(double value, double scale) {
  if (!(std::fabs(value) < 1e15)) return value;
  // Adding 0 turns a rounded -0 into 0.
  return std::round(value * scale) / scale + 0.0;
}

double readNumber(const JSONReader& element) {
  if (element.isMissing()) {
    element.failValueNotFound("Double");
    return 0;
  }
  return element.readDouble();
}

}  // namespace

CursorSample JSONCoding<CursorSample>::decode(const JSONReader& r) {
  CursorSample sample;
  // Three numbers at once where they are; element by element, to the fault, where not.
  if (double numbers[3]; r.readNumbers(numbers)) {
    sample.t = numbers[0];
    sample.position = {numbers[1], numbers[2]};
  } else if (!r.isArray()) {
    r.failTypeMismatch(typeName);
    return sample;
  } else {
    sample.t = readNumber(r.at(0));
    sample.position.x = readNumber(r.at(1));
    sample.position.y = readNumber(r.at(2));
  }
  if (const JSONReader kind = r.at(3); kind.isString()) {
    sample.kind = enumFromRaw<CursorKind>(kind.readString()).value_or(CursorKind::arrow);
  }
  return sample;
}

void JSONCoding<CursorSample>::encode(JSONWriter& w, const CursorSample& sample) {
  if (sample.kind == CursorKind::arrow) {
    const double numbers[] = {roundedTo(sample.t, kTimeScale), roundedTo(sample.position.x, kPositionScale),
                              roundedTo(sample.position.y, kPositionScale)};
    w.writeNumbers(numbers);
    return;
  }
  w.makeArray();
  w.append().writeDouble(roundedTo(sample.t, kTimeScale));
  w.append().writeDouble(roundedTo(sample.position.x, kPositionScale));
  w.append().writeDouble(roundedTo(sample.position.y, kPositionScale));
  if (sample.kind != CursorKind::arrow) w.append().writeString(rawValue(sample.kind));
}

}  // namespace vx

std::size_t std::hash<vx::CursorSample>::operator()(const vx::CursorSample& sample) const noexcept {
  std::size_t seed = 0;
  vx::Hashing::combine(seed, vx::Hashing::ofDouble(sample.t));
  vx::Hashing::combine(seed, vx::Hashing::ofDouble(sample.position.x));
  vx::Hashing::combine(seed, vx::Hashing::ofDouble(sample.position.y));
  vx::Hashing::combine(seed, vx::Hashing::ofText(vx::rawValue(sample.kind)));
  return seed;
}
