#include "app/Shell/CommandLine.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "core/Util/FileURL.h"
#include "core/Util/LicenceNotice.h"

#ifndef VEXMARA_VERSION
#define VEXMARA_VERSION "?"
#endif
#ifndef VEXMARA_BUILD
#define VEXMARA_BUILD "?"
#endif

namespace vx {

std::string CommandLineError::message() const {
  switch (kind) {
    case Kind::unknownOption:
      return fmt::format("unknown option '{}'", option);
    case Kind::notALocalFile:
      return fmt::format("'{}' is not a file on this computer: give a project's path or its file:// address",
                         option);
  }
  return {};
}

bool asksToStop(std::span<const std::string> arguments) {
  return std::ranges::find(arguments, kStopArgument) != arguments.end();
}

namespace CommandLines {
namespace {

struct Option {
  std::string_view name;
  bool takesValue;
};

constexpr std::string_view kOpen = "--open";

// Vexmara's own options; a value option as the last argument is kept and read as absent.
constexpr Option kOwnOptions[] = {
    {"--open", true},       {"--pick", true},        {"--aspect", true},
    {"--autostart", false}, {"--autostop", true},    {"--tool", true},
    {"--shots", true},      {"--mcp-launch", false}, {kNewRecordingArgument, false},
    {kStopArgument, false},
};

// The options QApplication and its X11 platform read from the same arguments, spelled with one
// dash or two as Qt accepts them; they pass through untouched.
constexpr std::string_view kQtValueOptions[] = {"platform",
                                                "platformpluginpath",
                                                "platformtheme",
                                                "plugin",
                                                "qwindowgeometry",
                                                "geometry",
                                                "qwindowtitle",
                                                "title",
                                                "qwindowicon",
                                                "icon",
                                                "session",
                                                "display",
                                                "name",
                                                "visual",
                                                "style",
                                                "stylesheet"};
constexpr std::string_view kQtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};
// Qt options that carry their value after an equals sign.
constexpr std::string_view kQtValuePrefixes[] = {"style=", "stylesheet=", "qmljsdebugger="};

std::optional<Option> ownOption(std::string_view name) {
  const auto found = std::ranges::find(kOwnOptions, name, &Option::name);
  if (found == std::end(kOwnOptions)) return std::nullopt;
  return *found;
}

// The Qt option `argument` names, or none.
std::optional<Option> qtOption(std::string_view argument) {
  if (!argument.starts_with('-')) return std::nullopt;
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  if (std::ranges::any_of(kQtValuePrefixes, [&](std::string_view p) { return argument.starts_with(p); }))
    return Option{argument, false};
  if (std::ranges::find(kQtValueOptions, argument) != std::end(kQtValueOptions))
    return Option{argument, true};
  if (std::ranges::find(kQtFlags, argument) != std::end(kQtFlags)) return Option{argument, false};
  return std::nullopt;
}

std::string absolute(const std::string& path, std::string_view workingFolder) {
  if (path.empty() || path.starts_with('/')) return path;
  return (std::filesystem::path(workingFolder) / path).string();
}

bool isSchemeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

// An address rather than a path: a scheme and "//" ("https://…"), or any "file:" address. A file
// whose name merely holds a colon ("notes:v2.recproj") stays a path.
bool isAddress(std::string_view argument) {
  const auto colon = argument.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  const std::string_view scheme = argument.substr(0, colon);
  if (!((scheme[0] >= 'a' && scheme[0] <= 'z') || (scheme[0] >= 'A' && scheme[0] <= 'Z'))) return false;
  if (!std::ranges::all_of(scheme, isSchemeCharacter)) return false;
  std::string lower(scheme);
  std::ranges::transform(lower, lower.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return lower == "file" || argument.substr(colon + 1).starts_with("//");
}

// A project as given: a path, made absolute, or a local "file://" address, decoded.
std::expected<std::string, CommandLineError> projectPath(const std::string& argument,
                                                         std::string_view workingFolder) {
  if (!isAddress(argument)) return absolute(argument, workingFolder);
  // The scheme is case-blind; the address reader takes it in lower case.
  std::string address = argument;
  std::transform(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(address.find(':')),
                 address.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  if (const auto path = FileURL::toPath(address)) return path->string();
  return std::unexpected(CommandLineError{CommandLineError::Kind::notALocalFile, argument});
}

}  // namespace

std::expected<CommandLine, CommandLineError> parse(std::span<const std::string> arguments,
                                                   std::string_view workingFolder) {
  CommandLine line;
  std::vector<std::string> projects;
  bool opens = false;
  bool optionsEnded = false;
  std::vector<std::string> options;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    const bool looksLikeOption = !optionsEnded && argument.size() > 1 && argument.starts_with('-');
    if (!looksLikeOption) {
      if (argument.empty()) continue;
      auto project = projectPath(argument, workingFolder);
      if (!project) return std::unexpected(project.error());
      projects.push_back(std::move(*project));
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      line.request = CommandLine::Request::help;
      return line;
    }
    if (argument == "--version") {
      line.request = CommandLine::Request::version;
      return line;
    }
    std::optional<std::string> inlineValue;
    if (const auto equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos &&
                                                ownOption(std::string_view(argument).substr(0, equals))) {
      inlineValue = argument.substr(equals + 1);
      argument.resize(equals);
    }
    if (const auto own = ownOption(argument)) {
      options.push_back(argument);
      if (!own->takesValue) continue;
      std::optional<std::string> value = inlineValue;
      if (!value && i + 1 < arguments.size()) value = arguments[++i];
      if (!value) continue;
      if (argument == kOpen) {
        opens = true;
        auto project = projectPath(*value, workingFolder);
        if (!project) return std::unexpected(project.error());
        *value = std::move(*project);
      }
      options.push_back(*value);
      continue;
    }
    if (const auto qt = qtOption(argument)) {
      options.push_back(argument);
      if (qt->takesValue && i + 1 < arguments.size()) options.push_back(arguments[++i]);
      continue;
    }
    return std::unexpected(CommandLineError{CommandLineError::Kind::unknownOption, argument});
  }

  line.arguments.push_back(arguments.empty() ? std::string("vexmara") : arguments.front());
  // A project given plainly goes first, so that a value option left last cannot take it.
  if (!opens && !projects.empty()) {
    line.arguments.emplace_back(kOpen);
    line.arguments.push_back(projects.front());
    projects.erase(projects.begin());
  }
  line.arguments.insert(line.arguments.end(), options.begin(), options.end());
  line.ignoredProjects = std::move(projects);
  return line;
}

HandOff handOff(std::span<const std::string> arguments) {
  constexpr std::string_view kPickOptions[] = {"--pick", "--aspect", "--autostart", "--autostop"};
  HandOff result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (std::ranges::find(kPickOptions, argument) == std::end(kPickOptions)) {
      result.arguments.push_back(argument);
      // A value is kept with its option, so that "--open --pick" still opens "--pick".
      if (const auto option = ownOption(argument); option && option->takesValue && i + 1 < arguments.size())
        result.arguments.push_back(arguments[++i]);
      continue;
    }
    result.dropsPick = true;
    if (ownOption(argument)->takesValue) ++i;
  }
  return result;
}

std::string usage() {
  return "Usage: vexmara [options] [project.recproj]\n"
         "Records software demonstrations (a display, a window or an area, with camera, microphone\n"
         "and system audio) and turns them into finished videos.\n"
         "\n"
         "Options:\n"
         "  --open <project>       open a project package (a project given plainly opens the same way)\n"
         "  --pick <source>        pick what to record: display, window, window:front or area[:x,y,w,h]\n"
         "  --aspect <lock>        lock the picked area's shape: Free, 16:9, 9:16, 1:1, 4:5 or 4:3\n"
         "  --autostart            start recording the picked source at once\n"
         "  --autostop <seconds>   with --autostart: stop the recording after that many seconds\n"
         "  --tool <tool>          open the editor on a tool: background, zoom, cursor, camera, text,\n"
         "                         privacy, transcript, audio or polish\n"
         "  --shots <folder>       draw the design system's contact sheet into <folder>/design-system.png\n"
         "                         and end (needs no display)\n"
         "  --new-recording        show the recorder bar, also in the Vexmara already running\n"
         "  --stop                 stop the recording of the Vexmara already running\n"
         "  --mcp-launch           the launch the agent bridge vexmara-mcp makes\n"
         "  -h, --help             show this help and end\n"
         "  --version              show the version and end\n"
         "\n"
         "Qt's own options (-display, -platform, -style, ...) are passed on to Qt.\n"
         "One Vexmara runs per session: a later launch hands its arguments to the running one and ends.\n";
}

std::string versionText() {
  return fmt::format("vexmara {} (build {})\n{}", VEXMARA_VERSION, VEXMARA_BUILD, LicenceNotice::kNotice);
}

}  // namespace CommandLines
}  // namespace vx
