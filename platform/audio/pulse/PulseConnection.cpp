#include "platform/audio/pulse/PulseConnection.h"

#include <pulse/error.h>
#include <pulse/introspect.h>

namespace vx::pulse {

namespace {

void onContextState(pa_context*, void* userdata) { static_cast<PulseConnection*>(userdata)->signal(); }

}  // namespace

std::expected<std::unique_ptr<PulseConnection>, AudioError> PulseConnection::open(
    const std::optional<std::string>& server) {
  auto connection = std::unique_ptr<PulseConnection>(new PulseConnection());
  connection->loop_ = pa_threaded_mainloop_new();
  if (!connection->loop_)
    return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, "no main loop"));
  connection->context_ = pa_context_new(pa_threaded_mainloop_get_api(connection->loop_), "Vexmara");
  if (!connection->context_) {
    return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, "no context"));
  }
  pa_context_set_state_callback(connection->context_, onContextState, connection.get());
  if (pa_context_connect(connection->context_, server ? server->c_str() : nullptr, PA_CONTEXT_NOAUTOSPAWN,
                         nullptr) < 0) {
    return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, connection->lastError()));
  }
  if (pa_threaded_mainloop_start(connection->loop_) < 0) {
    return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, "no main loop thread"));
  }
  Lock lock(*connection);
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(connection->context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, connection->lastError()));
    }
    connection->wait();
  }
  return connection;
}

PulseConnection::~PulseConnection() {
  if (loop_) pa_threaded_mainloop_stop(loop_);
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_) pa_threaded_mainloop_free(loop_);
}

std::string PulseConnection::lastError() const {
  return context_ ? pa_strerror(pa_context_errno(context_)) : "no context";
}

bool PulseConnection::await(pa_operation* operation) const {
  if (!operation) return false;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
      pa_operation_cancel(operation);
      pa_operation_unref(operation);
      return false;
    }
    wait();
  }
  pa_operation_unref(operation);
  return true;
}

std::expected<PulseConnection::ServerNames, AudioError> PulseConnection::serverNames() const {
  struct Answer {
    const PulseConnection* connection;
    ServerNames names;
  } answer{this, {}};
  auto onInfo = [](pa_context*, const pa_server_info* info, void* userdata) {
    auto* a = static_cast<Answer*>(userdata);
    if (info) {
      if (info->default_source_name) a->names.defaultSource = info->default_source_name;
      if (info->default_sink_name) a->names.defaultSink = info->default_sink_name;
    }
    a->connection->signal();
  };
  if (!await(pa_context_get_server_info(context_, onInfo, &answer))) {
    return std::unexpected(AudioError(AudioError::Kind::serverUnavailable, lastError()));
  }
  return answer.names;
}

}  // namespace vx::pulse
