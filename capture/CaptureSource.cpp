#include "capture/CaptureSource.h"

std::size_t std::hash<vx::CaptureSource>::operator()(const vx::CaptureSource& source) const noexcept {
  std::size_t h = std::hash<std::string>{}(source.id);
  const auto mix = [&h](std::size_t v) { h = h * 31 + v; };
  mix(static_cast<std::size_t>(source.kind));
  mix(std::hash<std::string>{}(source.title));
  mix(source.subtitle ? std::hash<std::string>{}(*source.subtitle) : 0x5bd1e995u);
  mix(std::hash<vx::Size2>{}(source.size));
  mix(std::hash<vx::CaptureTarget>{}(source.target));
  return h;
}
