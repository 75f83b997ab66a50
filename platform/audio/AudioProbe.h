#pragma once
// Whether the sound server can give us a microphone, asked without recording anything.

#include <chrono>
#include <optional>
#include <string>

namespace vx::AudioProbe {

// How long the server may take to answer before the probe gives up.
inline constexpr std::chrono::milliseconds defaultTimeout{2000};

// True when the PulseAudio server (PipeWire's too) at `server` answers within `timeout` and has a
// source that is not a sink's monitor. `server` absent: libpulse's default ($PULSE_SERVER, then the
// user's own server). Never starts a server.
bool hasMicrophone(const std::optional<std::string>& server = std::nullopt,
                   std::chrono::milliseconds timeout = defaultTimeout);

}  // namespace vx::AudioProbe
