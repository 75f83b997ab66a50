#pragma once
// What the PipeWire module (vexmara-pipewire.so, with libpipewire) gives the program: the screen-cast
// stream behind PipeWireStream::open, loaded with the first Wayland recording.

#include <string_view>

#include "platform/media/pipewire/PipeWireStream.h"

namespace vx {

struct PipeWireModule {
  static constexpr std::string_view kName = "vexmara-pipewire";
  static constexpr const char* kEntry = "vexmaraPipeWireModule";

  std::expected<std::unique_ptr<PipeWireStream>, PipeWireError> (*open)(PipeWireSource source,
                                                                        const Clock& clock,
                                                                        PipeWireStreamHandlers handlers);
};

}  // namespace vx
