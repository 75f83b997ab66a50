#include "app/Recorder/LaunchPick.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "appmodel/AppModel.h"

namespace vx {

namespace {

// `text` split at every `separator`, empty pieces left out.
std::vector<std::string_view> launchPickPieces(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    const auto at = std::min(text.find(separator), text.size());
    if (at > 0) pieces.push_back(text.substr(0, at));
    text = text.substr(std::min(at + 1, text.size()));
  }
  return pieces;
}

// `text` split at its first ':' into at most two parts, empty parts left out.
std::vector<std::string_view> launchPickParts(std::string_view text) {
  const auto at = text.find(':');
  std::vector<std::string_view> parts;
  for (const std::string_view part : {text.substr(0, at), at == std::string_view::npos ? std::string_view() : text.substr(at + 1)}) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

}  // namespace

std::optional<double> LaunchPicks::number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<RectF> LaunchPick::area() const {
  if (kind != PickMode::area || !detail) return std::nullopt;
  std::vector<double> numbers;
  for (const std::string_view piece : launchPickPieces(*detail, ',')) {
    if (const auto value = LaunchPicks::number(piece)) numbers.push_back(*value);
  }
  if (numbers.size() != 4) return std::nullopt;
  if (!std::ranges::all_of(numbers, [](double v) { return std::isfinite(v); })) return std::nullopt;
  if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
  return RectF{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<LaunchPick> LaunchPicks::parse(std::span<const std::string> arguments) {
  const auto value = AppModel::launchArgument(arguments, "--pick");
  if (!value) return std::nullopt;
  const auto parts = launchPickParts(*value);
  if (parts.empty()) return std::nullopt;
  LaunchPick pick;
  constexpr std::pair<std::string_view, PickMode> kinds[] = {
      {"display", PickMode::display}, {"window", PickMode::window}, {"area", PickMode::area}};
  const auto kind = std::ranges::find(kinds, parts[0], &std::pair<std::string_view, PickMode>::first);
  if (kind == std::end(kinds)) return std::nullopt;
  pick.kind = kind->second;
  if (parts.size() > 1) pick.detail = std::string(parts[1]);

  if (const auto aspect = AppModel::launchArgument(arguments, "--aspect")) {
    for (const auto& lock : EnumTable<AspectLock>::cases) {
      if (*aspect == lock.displayName || *aspect == lock.rawValue) {
        pick.aspect = lock.value;
        break;
      }
    }
  }
  pick.autostart = std::ranges::find(arguments, std::string_view("--autostart")) != arguments.end();
  if (pick.autostart) {
    if (const auto text = AppModel::launchArgument(arguments, "--autostop")) {
      const auto seconds = number(*text);
      if (seconds && std::isfinite(*seconds) && *seconds >= 0)
        pick.autostopSeconds = std::min(*seconds, LaunchPick::kLongestAutostopSeconds);
    }
  }
  return pick;
}

}  // namespace vx
