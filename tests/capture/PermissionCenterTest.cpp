#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <map>

#include "capture/PermissionCenter.h"
#include "capture/PermissionSurvey.h"
#include "platform/display/portal/InputDeviceAccess.h"
#include "platform/display/x11/X11Desktop.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"
#include "support/TestXServer.h"

namespace vx {
namespace {

TEST(Permission, TextsLinksAndRawValuesInCaseOrder) {
  struct Row {
    Permission permission;
    std::string_view raw, title, reason;
    bool optional;
    std::string_view pane;
  };
  const Row rows[] = {
      // Linux words for what a recording needs; the raw names stay those the settings and the
      // agent's status keep.
      {Permission::screenRecording, "screenRecording", "Screen",
       "To record your screen, from the X display or the desktop portal.", false, "Privacy_ScreenCapture"},
      {Permission::microphone, "microphone", "Microphone", "To record your voice through the sound server.",
       true, "Privacy_Microphone"},
      {Permission::camera, "camera", "Camera", "To record the camera bubble.", true, "Privacy_Camera"},
      {Permission::accessibility, "accessibility", "Clicks and keys",
       "To record clicks and keys, from the display or the input group.", true, "Privacy_Accessibility"},
  };
  const auto cases = allCases<Permission>();
  ASSERT_EQ(cases.size(), std::size(rows));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(cases[i], row.permission);
    EXPECT_EQ(rawValue(row.permission), row.raw);
    EXPECT_EQ(enumFromRaw<Permission>(row.raw), row.permission);
    EXPECT_EQ(PermissionText::title(row.permission), row.title);
    EXPECT_EQ(PermissionText::reason(row.permission), row.reason);
    EXPECT_EQ(PermissionText::isOptional(row.permission), row.optional);
    EXPECT_EQ(PermissionText::settingsURL(row.permission),
              "x-apple.systempreferences:com.apple.preference.security?" + std::string(row.pane));
  }
  EXPECT_FALSE(enumFromRaw<Permission>("Camera"));
  EXPECT_EQ(rawValue(PermissionStatus::notDetermined), "notDetermined");
  EXPECT_FALSE(enumFromRaw<PermissionStatus>("Granted"));
}

// Nothing answers at either address.
PermissionCenter::Probes nothingThere(const std::filesystem::path& devices) {
  return {.displayName = ":4095",
          .soundServer = "unix:/nonexistent/vexmara/native",
          .deviceFolder = devices,
          .backend = CaptureBackend::x11};
}

TEST(PermissionCenter, EveryProbeThatFindsNothingDenies) {
  const testing::ScratchFolder devicesScratch("permission-devices");
  const std::filesystem::path& devices = devicesScratch.path();
  // A video node that opens but is no V4L2 device is no camera.
  std::filesystem::create_symlink("/dev/null", devices / "video0");
  const PermissionCenter center(nothingThere(devices));
  for (const Permission p : allCases<Permission>()) {
    EXPECT_EQ(center.status(p), PermissionStatus::denied) << rawValue(p);
    EXPECT_EQ(center.request(p), PermissionStatus::denied) << rawValue(p);
  }
  EXPECT_FALSE(center.canRecord(false, false));
  // Nothing that could be a camera: no device to speak of, rather than a permission refused.
  EXPECT_FALSE(center.deviceFound(Permission::camera));
  EXPECT_FALSE(PermissionCenter(nothingThere(devices / "none")).deviceFound(Permission::camera));
  EXPECT_TRUE(center.deviceFound(Permission::microphone));
}

TEST(PermissionCenter, WithoutDisplayTheScreenAndKeystrokesAreDenied) {
  // A Wayland-only session: no DISPLAY at all.
  const char* saved = std::getenv("DISPLAY");
  const std::string restore = saved ? saved : "";
  ::unsetenv("DISPLAY");
  const PermissionCenter center;
  const auto screen = center.status(Permission::screenRecording);
  const auto keys = center.status(Permission::accessibility);
  if (saved) ::setenv("DISPLAY", restore.c_str(), 1);
  EXPECT_EQ(screen, PermissionStatus::denied);
  EXPECT_EQ(keys, PermissionStatus::denied);
}

TEST(PermissionCenter, TheTestServersGrantScreenKeystrokesAndMicrophone) {
  VX_REQUIRE_TEST_DISPLAY();
  if (!std::getenv("VEXMARA_TEST_PULSE")) {
    GTEST_SKIP() << "VEXMARA_TEST_PULSE is not set: no test sound server (scripts/test starts one)";
  }
  const testing::ScratchFolder devicesScratch("permission-devices");
  const std::filesystem::path& devices = devicesScratch.path();
  PermissionCenter::Probes probes = nothingThere(devices);
  probes.displayName = testing::testDisplay();
  probes.soundServer = std::nullopt;  // PULSE_SERVER names the test server
  const PermissionCenter center(probes);
  EXPECT_EQ(center.status(Permission::screenRecording), PermissionStatus::granted);
  EXPECT_EQ(center.request(Permission::screenRecording), PermissionStatus::granted);
  EXPECT_EQ(center.status(Permission::accessibility), PermissionStatus::granted);
  EXPECT_EQ(center.status(Permission::microphone), PermissionStatus::granted);
  EXPECT_EQ(center.request(Permission::microphone), PermissionStatus::granted);
  EXPECT_EQ(center.status(Permission::camera), PermissionStatus::denied);

  EXPECT_TRUE(center.canRecord(false, false));
  EXPECT_TRUE(center.canRecord(true, false));
  EXPECT_FALSE(center.canRecord(true, true));
  probes.soundServer = "unix:/nonexistent/vexmara/native";
  EXPECT_FALSE(PermissionCenter(probes).canRecord(true, false));
  EXPECT_TRUE(PermissionCenter(probes).canRecord(false, false));

  // A survey asks the same probes at once: the sound server that is not there is denied beside
  // the display's grants.
  const std::map<Permission, PermissionStatus> surveyed = PermissionSurvey(PermissionCenter(probes)).take();
  const std::map<Permission, PermissionStatus> expected = {
      {Permission::screenRecording, PermissionStatus::granted},
      {Permission::microphone, PermissionStatus::denied},
      {Permission::camera, PermissionStatus::denied},
      {Permission::accessibility, PermissionStatus::granted},
  };
  EXPECT_EQ(surveyed, expected);
  // A launch's survey leaves the microphone's for later: no entry for it, the others as before.
  std::map<Permission, PermissionStatus> withoutMicrophone = expected;
  withoutMicrophone.erase(Permission::microphone);
  EXPECT_EQ(PermissionSurvey(PermissionCenter(probes), {}, {Permission::microphone}).take(),
            withoutMicrophone);
}

// A launch asks the X server's probes on the desktop's connection: the answers are that desktop's,
// whatever display the probes would open by themselves, and a survey takes such readings in place
// of its own probes.
TEST(PermissionCenter, OnAnOpenDesktopTheXProbesAskItAndASurveyTakesGivenReadings) {
  VX_REQUIRE_TEST_DISPLAY();
  const testing::ScratchFolder devicesScratch("permission-open-desktop");
  PermissionCenter::Probes probes = nothingThere(devicesScratch.path());
  probes.displayName = ":9999";
  probes.soundServer = "unix:/nonexistent/vexmara/native";
  probes.backend = CaptureBackend::x11;
  const PermissionCenter center(probes);
  auto desktop = openX11Desktop(testing::testDisplay());
  ASSERT_TRUE(desktop) << desktop.error().message();
  for (const Permission permission : {Permission::screenRecording, Permission::accessibility}) {
    EXPECT_EQ(center.status(permission), PermissionStatus::denied) << rawValue(permission);
    EXPECT_EQ(center.status(permission, **desktop), PermissionStatus::granted) << rawValue(permission);
  }
  // The other probes ask what they always ask.
  EXPECT_EQ(center.status(Permission::microphone, **desktop), PermissionStatus::denied);

  std::promise<PermissionStatus> screen;
  screen.set_value(PermissionStatus::granted);
  PermissionSurvey::Given given;
  given.emplace(Permission::screenRecording, screen.get_future());
  const std::map<Permission, PermissionStatus> expected = {
      {Permission::screenRecording, PermissionStatus::granted},
      {Permission::microphone, PermissionStatus::denied},
      {Permission::camera, PermissionStatus::denied},
      {Permission::accessibility, PermissionStatus::denied},
  };
  EXPECT_EQ(PermissionSurvey(center, std::move(given)).take(), expected);
}

TEST(PermissionCenter, OnThePortalsRoadTheScreenIsThePortalAndKeystrokesTheInputDevices) {
  if (!std::getenv("VEXMARA_TEST_WAYLAND_BUS"))
    GTEST_SKIP() << "VEXMARA_TEST_WAYLAND_BUS is not set: no test Wayland desktop (scripts/test starts one)";
  const testing::ScratchFolder devicesScratch("permission-input");
  const std::filesystem::path& devices = devicesScratch.path();
  PermissionCenter::Probes probes = nothingThere(devices);
  probes.backend = CaptureBackend::portal;
  probes.portalBus = std::getenv("VEXMARA_TEST_WAYLAND_BUS");
  probes.inputFolder = devices;
  const PermissionCenter center(probes);
  EXPECT_EQ(center.status(Permission::screenRecording), PermissionStatus::granted);
  ASSERT_TRUE(center.portal());
  EXPECT_GE(center.portal()->screenCast, 4u);
  EXPECT_FALSE(center.deniedReason(Permission::screenRecording));
  // No readable event device: no clicks or keys, and the row says why.
  EXPECT_EQ(center.status(Permission::accessibility), PermissionStatus::denied);
  EXPECT_EQ(center.deniedReason(Permission::accessibility), std::string(InputDeviceAccess::deniedReason));
  std::ofstream(devices / "event3") << "";
  EXPECT_EQ(center.status(Permission::accessibility), PermissionStatus::granted);
  EXPECT_FALSE(center.deniedReason(Permission::accessibility));

  probes.portalBus = "unix:path=/nonexistent/bus";
  const PermissionCenter without(probes);
  EXPECT_EQ(without.status(Permission::screenRecording), PermissionStatus::denied);
  EXPECT_FALSE(without.portal());
  EXPECT_EQ(without.deniedReason(Permission::screenRecording), PortalError::portalMissing().message());
}

TEST(PermissionCenter, SettingsOpenOnThePanelOfThePermission) {
  const testing::ScratchFolder programsScratch("permission-programs");
  const std::filesystem::path& programs = programsScratch.path();
  const auto seen = programs / "arguments";
  const auto settings = programs / "gnome-control-center";
  std::ofstream(settings) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << seen.string() << ".part' && mv '"
                          << seen.string() << ".part' '" << seen.string() << "'\n";
  std::filesystem::permissions(settings, std::filesystem::perms::owner_all);
  const testing::ScratchFolder devicesScratch("permission-devices");
  const std::filesystem::path& devices = devicesScratch.path();
  PermissionCenter::Probes probes = nothingThere(devices);
  probes.programSearchPath = programs.string();
  ASSERT_TRUE(PermissionCenter(probes).openSettings(Permission::camera));
  for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i) ::usleep(10'000);
  std::ifstream in(seen);
  const std::string arguments((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(arguments, "camera\n");

  probes.programSearchPath = devices.string();
  const auto none = PermissionCenter(probes).openSettings(Permission::camera);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "Could not open Settings: this desktop has no settings application.");
}

}  // namespace
}  // namespace vx
