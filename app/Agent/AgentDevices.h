#pragma once
// What the agent's source listing and target checks ask of the desktop: the V4L2 capture devices,
// the sound server's microphones, the classes of the open windows and each display's scale.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Agent/AppMCPBackend.h"

namespace vx::AgentDevices {

// The video capture devices among `folder`'s video* nodes, by bus and card name.
std::vector<AppMCPBackend::Device> cameras(const std::filesystem::path& folder = "/dev");
std::vector<AppMCPBackend::Device> microphones();
// The WM_CLASS classes of the top-level windows (the capture engine's application ids).
std::vector<std::string> runningApplications();
// The scale of the RandR output with that id (1: X11 points are pixels); none when it is not listed.
std::optional<double> displayScale(std::uint32_t displayID);

}  // namespace vx::AgentDevices
