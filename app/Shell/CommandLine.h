#pragma once
// The vexmara command line: its own options, the ones Qt takes, project packages given as plain
// arguments or "file://" addresses (as a desktop launcher passes them), and the refusal of anything
// else. Read before Qt
// starts, so "--help" and "--version" answer without a display.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The desktop entry's "New Recording": the recorder bar, also from a running Vexmara.
inline constexpr std::string_view kNewRecordingArgument = "--new-recording";
// The desktop entry's "Stop Recording": the running Vexmara's recording stops as at its Stop (a
// desktop whose screen cast shows our bar leaves the bar off the screen while it records).
inline constexpr std::string_view kStopArgument = "--stop";
// What a "--stop" says where no Vexmara runs.
inline constexpr std::string_view kNothingToStop = "no Vexmara is running, so there is no recording to stop.";

// Whether the arguments ask only to stop the running Vexmara's recording.
bool asksToStop(std::span<const std::string> arguments);

struct CommandLineError {
  enum class Kind {
    unknownOption,
    // A project named by an address that is no local file: another scheme ("https://…"), a file
    // address on another host, or one with a query or a bad escape.
    notALocalFile,
  };

  Kind kind = Kind::unknownOption;
  // The option, or the address, as given.
  std::string option;

  // "unknown option '--frobnicate'", "'https://example.com/Demo.recproj' is not a file on this
  // computer: give a project's path or its file:// address"
  std::string message() const;

  bool operator==(const CommandLineError&) const = default;
};

struct CommandLine {
  enum class Request { run, help, version };

  Request request = Request::run;
  // The program's arguments as the rest of the application reads them: every option as given
  // ("--name=value" split in two), a project given as a plain argument as "--open <path>", and the
  // path of each "--open" made absolute (a "file://" address read as its path), so that a launch handed to
  // the running instance names the same package from its folder.
  std::vector<std::string> arguments;
  // Projects given beyond the first: one project opens at a time.
  std::vector<std::string> ignoredProjects;

  bool operator==(const CommandLine&) const = default;
};

namespace CommandLines {

// `arguments` with the program's path first. `workingFolder` makes relative project paths absolute.
std::expected<CommandLine, CommandLineError> parse(std::span<const std::string> arguments,
                                                   std::string_view workingFolder);

// What a later launch hands to the running instance: its arguments without the launch's pick
// ("--pick", "--aspect", "--autostart", "--autostop" and their values), which a running recorder
// does not take from another launch, and whether there was one.
struct HandOff {
  std::vector<std::string> arguments;
  bool dropsPick = false;
  bool operator==(const HandOff&) const = default;
};
HandOff handOff(std::span<const std::string> arguments);
// Why a later launch with a pick ends with an error.
inline constexpr std::string_view kPickRefused =
    "Vexmara is already running, and it takes a pick (--pick, --aspect, --autostart, --autostop) only "
    "when it starts. Quit it and launch again with these options.";

// The "--help" text, ending in a new line.
std::string usage();
// "vexmara 0.1.0 (build 1)" and the licence notice, each line ending in a new line.
std::string versionText();

}  // namespace CommandLines
}  // namespace vx
