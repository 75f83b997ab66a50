#pragma once
// The user's decisions on agent access: the switch for all of it, and one answer per client. A
// client is its declared name together with the program that started its bridge, so another
// program that declares an allowed name is asked again. Decisions last in the settings under
// "com.vexmara.mcp.enabled", "com.vexmara.mcp.allowed" and "com.vexmara.mcp.denied". Main thread
// only.

#include <QObject>
#include <QSettings>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Agent/ConsentClient.h"
#include "app/Agent/ConsentPrompter.h"

namespace vx {

class MCPConsent : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kEnabledKey = "com.vexmara.mcp.enabled";
  static constexpr const char* kAllowedKey = "com.vexmara.mcp.allowed";
  static constexpr const char* kDeniedKey = "com.vexmara.mcp.denied";
  // Each list keeps this many answers, the oldest dropped first.
  static constexpr std::size_t kListLimit = 200;

  using Client = ConsentClient;

  // The application's, over its settings object and the consent alert.
  static MCPConsent& shared();

  // Over `settings` (the application's settings object; a file of their own in tests), which
  // outlives it; `prompter` (not owned) asks the user.
  MCPConsent(QSettings& settings, ConsentPrompter* prompter, QObject* parent = nullptr);
  ~MCPConsent() override;

  // On when nothing readable as a Bool is stored.
  bool isEnabled() const { return enabled_; }
  // Stored at once, even when unchanged.
  void setEnabled(bool enabled);

  // The allowed clients, oldest answer first, then the refused ones.
  std::vector<Client> clients() const;

  // Whether the client may control the application: the stored answer, or the user's, asked now.
  // `answered` runs on the main thread, at once for a stored answer. Calls for one client while
  // its question is up share it; one question is up at a time, the others wait their turn.
  void ask(const std::string& declaredName, const std::string& program, std::function<void(bool)> answered);
  // Forgets the client's answer; its next call asks again.
  void revoke(const std::string& name, const std::string& program);

  // Answers every question up or waiting with a refusal that is not stored (the application ends).
  void refuseWaiting();

  // Questions up or waiting (tests).
  std::size_t pendingQuestions() const { return waiting_.size(); }

 signals:
  void changed();

 private:
  void store(const char* key, const std::vector<std::string>& entries);
  void showNext();
  void answer(const std::string& entry, bool allowed);

  QSettings& settings_;
  ConsentPrompter* prompter_;
  bool enabled_ = true;
  std::vector<std::string> allowed_;
  std::vector<std::string> denied_;
  // Callers waiting per entry, and the order their questions go up in; the front one is showing.
  std::map<std::string, std::vector<std::function<void(bool)>>> callers_;
  std::deque<std::string> waiting_;
  bool showing_ = false;
};

}  // namespace vx
