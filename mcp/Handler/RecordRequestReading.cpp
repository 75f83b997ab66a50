#include "mcp/Handler/RecordRequestReading.h"

#include <array>
#include <string>
#include <string_view>

#include "mcp/Handler/ToolArguments.h"

namespace vx::RecordRequestReading {

namespace {

using ToolArguments::invalid;

std::string textOrEmpty(const JSONValue& value) {
  const std::string* text = value.asString();
  return text ? *text : std::string();
}

std::expected<RecordRequest::Target, MCPToolError> readTarget(const JSONValue& arguments) {
  const JSONValue* target = arguments["target"];
  if (!target || !target->asObject()) return std::unexpected(invalid("target is required."));

  constexpr std::array<std::string_view, 4> kinds = {"display", "window", "app", "area"};
  int present = 0;
  std::string_view kind;
  for (std::string_view candidate : kinds) {
    if ((*target)[candidate]) {
      ++present;
      kind = candidate;
    }
  }
  if (present != 1) {
    return std::unexpected(invalid("target must name exactly one of display, window, app or area."));
  }
  const JSONValue& value = *(*target)[kind];
  if (kind == "display") return RecordRequest::Display{textOrEmpty(value)};
  if (kind == "window") return RecordRequest::Window{textOrEmpty(value)};
  if (kind == "app") return RecordRequest::App{textOrEmpty(value)};

  const std::string* display = ToolArguments::text(value, "display");
  const auto x = ToolArguments::number(value, "x");
  const auto y = ToolArguments::number(value, "y");
  const auto width = ToolArguments::number(value, "width");
  const auto height = ToolArguments::number(value, "height");
  if (!display || !x || !y || !width || !height || !(*width >= kSmallestArea) ||
      !(*height >= kSmallestArea)) {
    return std::unexpected(invalid("area needs display, x, y, width ≥ 32 and height ≥ 32."));
  }
  return RecordRequest::Area{*display, *x, *y, *width, *height};
}

std::expected<AspectLock, MCPToolError> readAspect(const JSONValue& arguments) {
  const std::string* text = ToolArguments::text(arguments, "aspect");
  if (!text) return AspectLock::free;
  for (AspectLock lock : allCases<AspectLock>()) {
    if (*text == rawValue(lock) || *text == displayName(lock)) return lock;
  }
  return std::unexpected(invalid("aspect must be free, 16:9, 9:16, 1:1, 4:5 or 4:3."));
}

}  // namespace

std::expected<RecordRequest, MCPToolError> read(const JSONValue& arguments) {
  auto target = readTarget(arguments);
  if (!target) return std::unexpected(std::move(target.error()));
  auto aspect = readAspect(arguments);
  if (!aspect) return std::unexpected(std::move(aspect.error()));
  const std::int64_t countdown = ToolArguments::integer(arguments, "countdown").value_or(kDefaultCountdown);
  if (countdown < 0 || countdown > kLongestCountdown)
    return std::unexpected(invalid("countdown must be 0–10."));

  RecordRequest request;
  request.target = std::move(*target);
  request.aspect = *aspect;
  request.microphone = ToolArguments::flag(arguments, "microphone");
  request.systemAudio = ToolArguments::flag(arguments, "system_audio");
  request.camera = ToolArguments::flag(arguments, "camera");
  request.countdown = countdown;
  return request;
}

}  // namespace vx::RecordRequestReading
