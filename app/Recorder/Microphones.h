#pragma once
// The microphones the recorder bar offers: the sound server's sources that are not a sink's
// monitor, in the server's order, read afresh at every call.

#include <string>
#include <vector>

namespace vx {

class AudioDevices;

struct MicrophoneDevice {
  // The server's name of the source, what MicLevelMonitor::start and the record settings take.
  std::string uniqueID;
  // What people read, as plain text: control and bidi-override characters are left out.
  std::string name;

  bool operator==(const MicrophoneDevice&) const = default;
};

// Empty when the server does not answer.
std::vector<MicrophoneDevice> microphones(const AudioDevices& devices);
// Over the default sound server.
std::vector<MicrophoneDevice> microphones();

}  // namespace vx
