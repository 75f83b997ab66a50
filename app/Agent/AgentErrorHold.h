#pragma once
// The agent's operations under way on the model. While one runs, an error the model reports is the
// agent's answer, not the person's: the application-wide alert waits, and the operation takes the
// message it answers with, so only what the agent left unanswered reaches the screen afterwards.
// (Header only, so that no source of its own shifts the application's unity batches.)

#include <optional>
#include <string>

#include "app/Agent/MainThreadCall.h"
#include "appmodel/Messages.h"
#include "appmodel/Observable.h"

namespace vx {

class AgentErrorHold {
 public:
  // Main thread: how many agent operations are under way.
  Observable<int> running{0};

  // Main thread: the model's message, taken away from the alert, or `fallback` without one.
  static std::string take(Messages& messages, const char* fallback) {
    const std::optional<std::string> message = *messages.errorMessage;
    messages.errorMessage.set(std::nullopt);
    if (message && !message->empty()) return *message;
    return fallback;
  }

  // Holds for its lifetime; made and destroyed on a connection thread. A null hold holds nothing.
  class Scope {
   public:
    Scope(AgentErrorHold* hold, MainQueue& queue) : hold_(hold), queue_(queue) {
      if (hold_) MainThreadCall::run(queue_, [hold = hold_] { hold->running.set(*hold->running + 1); });
    }
    ~Scope() {
      if (!hold_) return;
      // The application may be quitting under the operation; the count no longer matters then.
      try {
        MainThreadCall::run(queue_, [hold = hold_] { hold->running.set(*hold->running - 1); });
      } catch (...) {
      }
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    AgentErrorHold* hold_;
    MainQueue& queue_;
  };
};

}  // namespace vx
