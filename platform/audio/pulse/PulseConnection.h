#pragma once
// A libpulse context on a threaded main loop, connected and ready. Calls into the context are made
// with the loop locked (Lock); answers come back on the loop's thread.

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioError.h"

namespace vx::pulse {

class PulseConnection {
 public:
  // Connects to `server` (libpulse's default when absent) without starting a server.
  static std::expected<std::unique_ptr<PulseConnection>, AudioError> open(
      const std::optional<std::string>& server);
  // Disconnects and ends the loop's thread; never from that thread.
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  pa_threaded_mainloop* loop() const { return loop_; }
  pa_context* context() const { return context_; }
  // The server's text for its last error.
  std::string lastError() const;

  class Lock {
   public:
    explicit Lock(const PulseConnection& c) : loop_(c.loop_) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // With the lock held: waits for the loop's thread to signal (after an answer came).
  void wait() const { pa_threaded_mainloop_wait(loop_); }
  // From a callback on the loop's thread: wakes wait().
  void signal() const { pa_threaded_mainloop_signal(loop_, 0); }

  // With the lock held: runs `operation` to its end, waking on every signal; false when the context
  // failed meanwhile.
  bool await(pa_operation* operation) const;

  // With the lock held: the default source and sink names of the server.
  struct ServerNames {
    std::string defaultSource;
    std::string defaultSink;
  };
  std::expected<ServerNames, AudioError> serverNames() const;

 private:
  PulseConnection() = default;

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace vx::pulse
