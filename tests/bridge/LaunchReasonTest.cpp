// What the bridge says of a Vexmara that ended as it started, from what that program wrote.
#include "bridge/LaunchReason.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

// What Qt writes when the display it was given does not answer, the cause four lines before the end.
constexpr const char* kQtWithoutDisplay =
    "qt.qpa.xcb: could not connect to display :399\n"
    "qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.\n"
    "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
    "application may fix this problem.\n"
    "\n"
    "Available platform plugins are: eglfs, linuxfb, minimal, minimalegl, offscreen, vnc, xcb.\n"
    "\n";

TEST(LaunchReason, NamesTheCauseRatherThanTheAdviceAfterIt) {
  const struct {
    const char* written;
    std::string said;
  } table[] = {
      {kQtWithoutDisplay,
       "it could not connect to the display :399. Start the agent from your desktop session, or set DISPLAY "
       "to a running display."},
      {"qt.qpa.xcb: could not connect to display \n",
       "it found no display to open its windows on (DISPLAY is not set). Start the agent from your desktop "
       "session, or set DISPLAY to a running display."},
      {"  first\n  the module vexmara-media could not be loaded  \n\n",
       "the module vexmara-media could not be loaded"},
      {"qt.qpa.plugin: Could not load the Qt platform plugin \"wayland\"\nAvailable platform plugins are: "
       "xcb.\n"
       "Aborted (core dumped)\n",
       "qt.qpa.plugin: Could not load the Qt platform plugin \"wayland\""},
      {" \n\t\n", ""},
  };
  for (const auto& row : table) EXPECT_EQ(LaunchReason::of(row.written), row.said) << row.written;
}

}  // namespace
}  // namespace vx
