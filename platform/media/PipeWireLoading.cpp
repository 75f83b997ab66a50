// The screen-cast stream through the PipeWire module, loaded with the first stream opened.

#include "platform/media/pipewire/PipeWireModule.h"
#include "platform/media/pipewire/PipeWireStream.h"
#include "platform/module/Modules.h"

namespace vx {

std::expected<std::unique_ptr<PipeWireStream>, PipeWireError> PipeWireStream::open(
    PipeWireSource source, const Clock& clock, PipeWireStreamHandlers handlers) {
  const auto module = Modules::loaded<PipeWireModule>();
  if (!module) return std::unexpected(PipeWireError::streamFailed(module.error().message()));
  return (*module)->open(std::move(source), clock, std::move(handlers));
}

}  // namespace vx
