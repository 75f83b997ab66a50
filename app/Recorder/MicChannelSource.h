#pragma once
// Where the microphone meter's readings come from: a recording of one microphone whose channels
// are measured as they arrive. Behind an interface so that tests give readings of their own.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class MicChannelSource {
 public:
  virtual ~MicChannelSource() = default;
  // Blocking, on the meter's own queue: records from the microphone `deviceID`, or the default one
  // when it is absent or names no microphone. False when there is no microphone to record.
  virtual bool start(const std::optional<std::string>& deviceID) = 0;
  // Blocking, on the meter's own queue: ends the recording; the readings become empty. Safe when
  // nothing records.
  virtual void stop() = 0;
  // From any thread: the average power in dB of each channel of the latest delivery; empty until
  // one has come.
  virtual std::vector<double> averagePowers() const = 0;
};

// Over the sound server at `server` (libpulse's default when absent), in fragments of about 20 ms.
std::unique_ptr<MicChannelSource> makePulseMicChannelSource(std::optional<std::string> server = std::nullopt);

}  // namespace vx
