#pragma once
// Receives a screen-cast stream from PipeWire on PipeWire's own thread: shared-memory buffers in
// BGRx or BGRA, the producer's crop and damage honoured, and the pointer from the cursor metadata.
// The latest picture and pointer are kept for whoever asks; a buffer whose damage is empty (or lies
// outside the crop) counts as no change, and where damage is sent only the damaged regions are read
// from the producer's buffer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/StreamPicture.h"
#include "platform/media/pipewire/PipeWireError.h"

namespace vx {

class Clock;

// Where the stream comes from: the remote the portal opened (`fd`, taken over) or, without one,
// the daemon named by `remote` (a socket's path; empty: the default daemon); and the producer's node.
struct PipeWireSource {
  int fd = -1;
  std::string remote{};
  std::uint32_t nodeId = 0;
  // A window's stream: BGRA asked for first, and the pictures' fourth byte read as alpha even in
  // BGRx (as mutter fills it), which tells the window from the shadow around it.
  bool prefersAlpha = false;
};

struct PipeWireStreamHandlers {
  // Each buffer that carries cursor metadata, on PipeWire's thread, with the host time it arrived.
  std::function<void(const StreamCursor&, std::chrono::nanoseconds)> onCursor{};
};

class PipeWireStream {
 public:
  // Connects and links to the node; pictures follow on PipeWire's thread. `clock` stamps them and
  // must outlive the stream.
  static std::expected<std::unique_ptr<PipeWireStream>, PipeWireError> open(PipeWireSource source, const Clock& clock,
                                                                            PipeWireStreamHandlers handlers = {});
  // Disconnects; no handler runs once it has returned.
  virtual ~PipeWireStream() = default;

  // The latest picture that showed a change; absent before the first.
  virtual std::optional<StreamPicture> latestPicture() const = 0;
  // The pointer as last described; not visible before any metadata came.
  virtual StreamCursor cursor() const = 0;
  // Waits (on the real clock) until a picture has come or `timeout` has passed.
  virtual bool waitForPicture(std::chrono::milliseconds timeout) const = 0;
  // Whether the producer went away or the stream failed; no picture follows.
  virtual bool hasEnded() const = 0;
  // The pixel format agreed with the producer ("BGRx", "BGRA"); empty before it is.
  virtual std::string format() const = 0;
  // The bytes of cursor metadata the producer gives each buffer, as agreed with it: what bounds the
  // pointer pictures it can send. 0 before a buffer that carries the metadata.
  virtual std::size_t cursorMetadataSize() const = 0;
};

}  // namespace vx
