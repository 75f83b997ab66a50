#pragma once
// The question put to the user when an agent client first asks to control the application, behind
// an interface so that tests answer it themselves. Main thread only.

#include <functional>
#include <string>

namespace vx {

struct ConsentQuestion {
  // Plain text, already cleaned (ConsentNames::shown).
  std::string client;
  // The program that started the bridge, or empty when the system would not tell.
  std::string program;
  // The name as the question shows it (ConsentNames::whole), where `client` cut it; else empty.
  std::string wholeName = {};

  bool operator==(const ConsentQuestion&) const = default;
};

class ConsentPrompter {
 public:
  virtual ~ConsentPrompter() = default;
  // Shows the question and calls `answered` once on the main thread with whether the user allowed.
  virtual void ask(const ConsentQuestion& question, std::function<void(bool allowed)> answered) = 0;
};

}  // namespace vx
