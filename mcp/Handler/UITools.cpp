// The tools that look at and operate other applications: open, list elements, click, scroll,
// type and press keys, and take screenshots.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/Util/Graphemes.h"
#include "mcp/Handler/Hold.h"
#include "mcp/Handler/ToolArguments.h"
#include "mcp/Handler/ToolCall.h"
#include "mcp/ToolResult.h"
#include "mcp/UI/KeyCombo.h"
#include "mcp/UI/UIMatch.h"
#include "mcp/UI/UIMouseButton.h"

namespace vx::UITools {

namespace {

using ToolArguments::invalid;

constexpr std::int64_t kDefaultElementLimit = 150;
constexpr std::int64_t kMostElements = 1000;
constexpr std::size_t kSuggestedTitles = 20;
constexpr double kDefaultClickGlide = 0.7;
constexpr double kDefaultScrollGlide = 0.5;
constexpr double kLongestGlide = 5;
constexpr double kDefaultPointerHold = 1.0;
constexpr double kDefaultKeysHold = 0.5;
constexpr std::int64_t kDefaultShotWidth = 1280;
constexpr std::int64_t kSmallestShotWidth = 200;
constexpr std::int64_t kLargestShotWidth = 3840;
// The desktop's coordinate space: X11 positions are 16-bit, so no screen point lies beyond these.
constexpr double kFarthestPoint = 32767;
// Pixels of one scroll, the catalog's bounds.
constexpr double kLongestScroll = 20000;

// A point to act on and the words that name it in the summary.
struct Target {
  UIPoint point;
  std::string label;
};

// Halves away from zero, as the UI records' JSON rounds.
double rounded(double value) { return std::round(value); }

std::int64_t truncated(double value) { return static_cast<std::int64_t>(std::trunc(value)); }

double glide(const JSONValue& arguments, double fallback) {
  return std::clamp(ToolArguments::number(arguments, "glide").value_or(fallback), 0.0, kLongestGlide);
}

std::string quotedList(const std::vector<std::string>& titles) {
  std::string out;
  for (const std::string& title : titles) out += (out.empty() ? "“" : ", “") + title + "”";
  return out;
}

std::expected<std::optional<Target>, MCPToolError> uiTarget(const ToolCall& call) {
  const JSONValue& arguments = call.arguments;
  const auto x = ToolArguments::number(arguments, "x");
  const auto y = ToolArguments::number(arguments, "y");
  if (x && y) {
    // Checked before any conversion: a huge double has no integer to become.
    if (!(std::fabs(*x) <= kFarthestPoint && std::fabs(*y) <= kFarthestPoint)) {
      return std::unexpected(
          invalid(fmt::format("x and y must be within ±{} screen points.", kFarthestPoint)));
    }
    return Target{{*x, *y}, fmt::format("({}, {})", truncated(*x), truncated(*y))};
  }
  if (arguments["x"] || arguments["y"]) return std::unexpected(invalid("x and y go together."));

  const std::string* title = ToolArguments::nonEmptyText(arguments, "title");
  const std::string* element = ToolArguments::nonEmptyText(arguments, "element");
  if (!title && !element) return std::optional<Target>();
  auto app = ToolArguments::appArg(arguments);
  if (!app) return std::unexpected(std::move(app.error()));
  auto elements = call.backend.uiElements(*app);
  if (!elements) return std::unexpected(std::move(elements.error()));

  std::optional<UIElement> found;
  if (element) {
    const auto match = std::ranges::find(*elements, *element, &UIElement::id);
    if (match == elements->end()) {
      return std::unexpected(MCPToolError(
          MCPErrorCode::notFound,
          fmt::format("No element {} in {} any more — the window changed. Call ui_elements again.", *element,
                      *app)));
    }
    found = *match;
  } else {
    const std::string* role = ToolArguments::text(arguments, "role");
    found = UIMatch::find(*title, role ? std::optional<std::string_view>(*role) : std::nullopt, *elements);
    if (!found) {
      std::string message = fmt::format("Nothing titled “{}” in {}. ", *title, *app);
      const std::vector<std::string> titles = UIMatch::suggestions(*elements, kSuggestedTitles);
      if (!titles.empty()) message += "Titles there include " + quotedList(titles) + ". ";
      message += "Custom-drawn areas aren't listed: use ui_screenshot and click by x and y.";
      return std::unexpected(MCPToolError(MCPErrorCode::notFound, std::move(message)));
    }
  }
  if (!found->enabled) {
    return std::unexpected(
        MCPToolError(MCPErrorCode::failed,
                     fmt::format("{} “{}” in {} is disabled right now.", found->role, found->title, *app)));
  }
  return Target{found->frame.center(), fmt::format("{} “{}”", found->role, found->title)};
}

}  // namespace

ToolOutcome openApp(const ToolCall& call) {
  auto app = ToolArguments::appArg(call.arguments);
  if (!app) return std::unexpected(std::move(app.error()));
  auto info = call.backend.uiOpenApp(*app);
  if (!info) return std::unexpected(std::move(info.error()));
  JSONValue::Object result{{"app", info->name}, {"bundle_id", info->bundleID}};
  if (info->window) result.insert_or_assign("window", info->window->json());
  return ToolResult::ok(JSONValue(std::move(result)), info->name + " is in front.");
}

ToolOutcome elements(const ToolCall& call) {
  auto app = ToolArguments::appArg(call.arguments);
  if (!app) return std::unexpected(std::move(app.error()));
  auto all = call.backend.uiElements(*app);
  if (!all) return std::unexpected(std::move(all.error()));

  std::vector<UIElement> kept;
  const std::string* query = ToolArguments::nonEmptyText(call.arguments, "query");
  const std::string wanted = query ? UIMatch::normalised(*query) : std::string();
  for (UIElement& element : *all) {
    if (wanted.empty() || UIMatch::normalised(element.title).find(wanted) != std::string::npos) {
      kept.push_back(std::move(element));
    }
  }
  const std::int64_t limit =
      std::clamp(ToolArguments::integer(call.arguments, "limit").value_or(kDefaultElementLimit),
                 std::int64_t{1}, kMostElements);
  const std::size_t shown = std::min(kept.size(), static_cast<std::size_t>(limit));
  JSONValue::Array listed;
  listed.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) {
    const UIElement& element = kept[i];
    JSONValue::Object entry{{"id", element.id},
                            {"role", element.role},
                            {"title", element.title},
                            {"frame", element.frame.json()}};
    if (!element.enabled) entry.insert_or_assign("enabled", false);
    listed.emplace_back(std::move(entry));
  }
  const std::size_t total = kept.size();
  return ToolResult::ok(
      JSONValue::object({{"app", *app}, {"total", total}, {"elements", JSONValue(std::move(listed))}}),
      fmt::format("{} of {} elements in {}", shown, total, *app));
}

ToolOutcome click(const ToolCall& call) {
  auto target = uiTarget(call);
  if (!target) return std::unexpected(std::move(target.error()));
  if (!*target) {
    return std::unexpected(invalid("Say what to click: title (with app), element (with app), or x and y."));
  }
  const std::string* buttonText = ToolArguments::text(call.arguments, "button");
  const auto button = enumFromRaw<UIMouseButton>(buttonText ? std::string_view(*buttonText) : "left");
  if (!button) return std::unexpected(invalid("button must be left or right."));
  const std::int64_t count = ToolArguments::integer(call.arguments, "count").value_or(1);
  if (count < 1 || count > 3) return std::unexpected(invalid("count must be 1–3."));

  const UIPoint point = (*target)->point;
  auto done = call.backend.uiPerform(
      UIAction::click(point, *button, count, glide(call.arguments, kDefaultClickGlide)));
  if (!done) return std::unexpected(std::move(done.error()));
  hold(call.arguments, kDefaultPointerHold, call.clock);
  return ToolResult::ok(
      JSONValue::object({{"clicked", (*target)->label}, {"x", rounded(point.x)}, {"y", rounded(point.y)}}),
      "Clicked " + (*target)->label + ".");
}

ToolOutcome scroll(const ToolCall& call) {
  const double down =
      std::clamp(ToolArguments::number(call.arguments, "down").value_or(0), -kLongestScroll, kLongestScroll);
  const double right =
      std::clamp(ToolArguments::number(call.arguments, "right").value_or(0), -kLongestScroll, kLongestScroll);
  if (down == 0 && right == 0) return std::unexpected(invalid("Give down and/or right, in pixels."));
  auto target = uiTarget(call);
  if (!target) return std::unexpected(std::move(target.error()));

  const std::optional<UIPoint> point = *target ? std::optional((*target)->point) : std::nullopt;
  auto done = call.backend.uiPerform(
      UIAction::scroll(point, down, right, glide(call.arguments, kDefaultScrollGlide)));
  if (!done) return std::unexpected(std::move(done.error()));
  hold(call.arguments, kDefaultPointerHold, call.clock);
  return ToolResult::ok(JSONValue::object({{"down", down}, {"right", right}}),
                        *target ? "Scrolled over " + (*target)->label + "." : std::string("Scrolled."));
}

ToolOutcome keys(const ToolCall& call) {
  const std::string* given = ToolArguments::text(call.arguments, "text");
  const std::string text = given ? *given : std::string();
  std::vector<std::string> keyTexts;
  if (const JSONValue* list = call.arguments["keys"]; list && list->asArray()) {
    for (const JSONValue& key : *list->asArray()) {
      if (const std::string* name = key.asString()) keyTexts.push_back(*name);
    }
  }
  if (text.empty() && keyTexts.empty())
    return std::unexpected(invalid("Give text to type and/or keys to press."));

  std::vector<KeyCombo> combos;
  for (const std::string& key : keyTexts) {
    const auto combo = KeyCombo::parse(key);
    if (!combo) {
      return std::unexpected(invalid(
          fmt::format("Can't read the shortcut \"{}\". Use e.g. ctrl+shift+4, return, esc, left, f5.", key)));
    }
    combos.push_back(*combo);
  }
  if (!text.empty()) {
    if (auto done = call.backend.uiPerform(UIAction::type(text)); !done) return std::unexpected(done.error());
  }
  if (!combos.empty()) {
    if (auto done = call.backend.uiPerform(UIAction::keys(std::move(combos))); !done) {
      return std::unexpected(done.error());
    }
  }
  hold(call.arguments, kDefaultKeysHold, call.clock);
  JSONValue::Array pressed(keyTexts.begin(), keyTexts.end());
  return ToolResult::ok(
      JSONValue::object({{"typed", Graphemes::count(text)}, {"pressed", JSONValue(std::move(pressed))}}),
      "Done.");
}

ToolOutcome screenshot(const ToolCall& call) {
  const std::string* app = ToolArguments::nonEmptyText(call.arguments, "app");
  const std::int64_t maxWidth =
      std::clamp(ToolArguments::integer(call.arguments, "max_width").value_or(kDefaultShotWidth),
                 kSmallestShotWidth, kLargestShotWidth);
  auto shot = call.backend.uiScreenshot(app ? std::optional<std::string>(*app) : std::nullopt, maxWidth);
  if (!shot) return std::unexpected(std::move(shot.error()));

  const UIRect& frame = shot->frame;
  const std::string what = app ? *app + "'s front window" : std::string("The main display");
  const double scaleX = frame.width / static_cast<double>(std::max<std::int64_t>(shot->pixelWidth, 1));
  const double scaleY = frame.height / static_cast<double>(std::max<std::int64_t>(shot->pixelHeight, 1));
  const std::string caption = fmt::format(
      "{} — {}×{} px covering screen points x {}, y {}, {}×{}. To click a pixel (px, py): x = {} + px × "
      "{:.3f}, "
      "y = {} + py × {:.3f}).",
      what, shot->pixelWidth, shot->pixelHeight, truncated(frame.x), truncated(frame.y),
      truncated(frame.width), truncated(frame.height), truncated(frame.x), scaleX, truncated(frame.y),
      scaleY);
  return ToolResult::image(shot->png, caption);
}

}  // namespace vx::UITools
