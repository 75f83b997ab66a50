// The vexmara program people start. It answers "--help", "--version" and a mistyped option itself,
// and settles the one instance before any of the application's libraries load: a later launch
// hands its arguments to the running Vexmara and ends within milliseconds; the first keeps the
// lock and becomes the application's image (main.cpp), same process, same arguments.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/Model/ProgramFiles.h"
#include "app/Shell/CommandLine.h"
#include "app/Shell/InstanceClaim.h"
#include "app/Shell/QtPlatformChoice.h"

namespace {

constexpr std::string_view kShotsFlag = "--shots";

// Becomes the image beside this launcher; returns only when there is none that starts.
int becomeImage(char** argv) {
  const auto self = vx::ProgramFiles::ownFile();
  if (self) ::setenv(vx::ProgramFiles::kLauncherVariable, self->c_str(), 1);
  std::string tried;
  int lastError = ENOENT;
  for (const std::filesystem::path& image : vx::ProgramFiles::imageCandidates(self.value_or(argv[0]))) {
    ::execv(image.c_str(), argv);
    lastError = errno;
    if (tried.empty()) tried = image.string();
  }
  std::fprintf(stderr, "vexmara: the application's program %s can't start (%s). Reinstall Vexmara.\n",
               tried.c_str(), std::strerror(lastError));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code noFolder;
  const auto line = vx::CommandLines::parse(std::vector<std::string>(argv, argv + argc),
                                            std::filesystem::current_path(noFolder).string());
  if (!line) {
    std::fprintf(stderr, "vexmara: %s\n\n%s", line.error().message().c_str(),
                 vx::CommandLines::usage().c_str());
    return 2;
  }
  if (line->request != vx::CommandLine::Request::run) {
    const std::string text = line->request == vx::CommandLine::Request::help
                                 ? vx::CommandLines::usage()
                                 : vx::CommandLines::versionText();
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  const std::vector<std::string>& arguments = line->arguments;
  // The design sheet is no instance of the application; the image draws it as before.
  for (const std::string& argument : arguments) {
    if (argument == kShotsFlag) return becomeImage(argv);
  }
  // The image says these itself when it runs; a launch that ends here says them.
  const auto sayIgnored = [&line] {
    for (const std::string& project : line->ignoredProjects)
      std::fprintf(stderr, "vexmara: opens one project at a time; %s stays closed.\n", project.c_str());
  };
  const std::string platform = vx::QtPlatformChoice::platform(std::getenv("QT_QPA_PLATFORM"));
  const char* display = std::getenv("DISPLAY");
  if (platform == "xcb" && (display == nullptr || *display == '\0')) {
    sayIgnored();
    std::fprintf(stderr, "vexmara: there is no X display to show Vexmara on (DISPLAY is not set).\n");
    return 1;
  }

  // A running Vexmara comes forward for a later launch, but keeps its own recorder: the later
  // launch's pick is refused, not carried out behind the person's back.
  const vx::CommandLines::HandOff handOff = vx::CommandLines::handOff(arguments);
  int lockFD = -1;
  const vx::InstanceRole role = vx::InstanceClaim::claim(vx::InstanceClaim::defaultFolder(), handOff.arguments, lockFD);
  if (role == vx::InstanceRole::first && vx::asksToStop(arguments)) {
    std::fprintf(stderr, "vexmara: %s\n", vx::kNothingToStop.data());
    return 1;
  }
  if (role == vx::InstanceRole::first) {
    vx::InstanceClaim::passOn(lockFD);
    return becomeImage(argv);
  }
  sayIgnored();
  switch (role) {
    case vx::InstanceRole::first:
    case vx::InstanceRole::handedOff:
      if (!handOff.dropsPick) return 0;
      std::fprintf(stderr, "vexmara: %s\n", vx::CommandLines::kPickRefused.data());
      return 1;
    case vx::InstanceRole::unreachable:
      std::fprintf(stderr, "vexmara: another Vexmara is running but does not answer.\n");
      return 1;
    case vx::InstanceRole::refused:
      std::fprintf(stderr, "vexmara: %s\n", vx::InstanceClaim::kRefusedMessage.data());
      return 1;
  }
  return 1;
}
