#include "app/Agent/MCPConsent.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "app/Agent/ConsentAlert.h"
#include "app/Agent/ConsentNames.h"
#include "app/Model/QSettingsStore.h"

namespace vx {

namespace {

std::vector<std::string> readConsentList(const QSettings& settings, const char* key) {
  std::vector<std::string> entries;
  const QVariant value = settings.value(QString::fromUtf8(key));
  for (const QString& item : value.toStringList()) entries.push_back(item.toStdString());
  return entries;
}

bool readConsentSwitch(const QSettings& settings) {
  const QVariant value = settings.value(QString::fromUtf8(MCPConsent::kEnabledKey));
  if (!value.isValid()) return true;
  // INI files keep every value as text: only the texts of a Bool count as one.
  const QString text = value.toString().trimmed().toLower();
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (text == QStringLiteral("false")) return false;
  return true;
}

bool containsEntry(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

}  // namespace

MCPConsent& MCPConsent::shared() {
  static MCPConsent* consent = [] {
    static ConsentAlert alert;
    return new MCPConsent(QSettingsStore::application().settings(), &alert);
  }();
  return *consent;
}

MCPConsent::MCPConsent(QSettings& settings, ConsentPrompter* prompter, QObject* parent)
    : QObject(parent), settings_(settings), prompter_(prompter) {
  enabled_ = readConsentSwitch(settings_);
  allowed_ = readConsentList(settings_, kAllowedKey);
  denied_ = readConsentList(settings_, kDeniedKey);
  // A question still up when the application ends is refused, and not remembered, so that no
  // agent call waits on an alert that is gone.
  if (QCoreApplication* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this, &MCPConsent::refuseWaiting);
}

void MCPConsent::refuseWaiting() {
  waiting_.clear();
  showing_ = false;
  auto callers = std::move(callers_);
  callers_.clear();
  wholeNames_.clear();
  for (auto& [key, waiting] : callers) {
    for (auto& caller : waiting) caller(false);
  }
}

MCPConsent::~MCPConsent() = default;

void MCPConsent::setEnabled(bool enabled) {
  const bool changedValue = enabled != enabled_;
  enabled_ = enabled;
  settings_.setValue(QString::fromUtf8(kEnabledKey), enabled);
  settings_.sync();
  if (changedValue) emit changed();
}

std::vector<MCPConsent::Client> MCPConsent::clients() const {
  std::vector<Client> rows;
  for (const std::string& item : allowed_) {
    auto parsed = ConsentNames::parse(item);
    rows.push_back({std::move(parsed.name), std::move(parsed.program), true});
  }
  for (const std::string& item : denied_) {
    auto parsed = ConsentNames::parse(item);
    rows.push_back({std::move(parsed.name), std::move(parsed.program), false});
  }
  return rows;
}

void MCPConsent::ask(const std::string& declaredName, const std::string& program,
                     std::function<void(bool)> answered) {
  const std::string shownName = ConsentNames::shown(declaredName);
  const std::string key = ConsentNames::entry(shownName, program);
  if (containsEntry(allowed_, key)) return answered(true);
  if (containsEntry(denied_, key)) return answered(false);
  auto& waiting = callers_[key];
  waiting.push_back(std::move(answered));
  if (waiting.size() > 1) return;
  waiting_.push_back(key);
  if (std::string whole = ConsentNames::whole(declaredName); whole != shownName) wholeNames_[key] = std::move(whole);
  showNext();
}

void MCPConsent::showNext() {
  if (showing_ || waiting_.empty()) return;
  if (!prompter_) {
    // Nobody to ask: refused, and not remembered.
    const std::string key = waiting_.front();
    waiting_.pop_front();
    auto callers = std::move(callers_[key]);
    callers_.erase(key);
    wholeNames_.erase(key);
    for (auto& caller : callers) caller(false);
    return showNext();
  }
  showing_ = true;
  const std::string key = waiting_.front();
  const auto parsed = ConsentNames::parse(key);
  const auto whole = wholeNames_.find(key);
  prompter_->ask({parsed.name, parsed.program, whole == wholeNames_.end() ? std::string() : whole->second},
                 [this, key](bool allowed) { answer(key, allowed); });
}

void MCPConsent::answer(const std::string& key, bool allowed) {
  showing_ = false;
  if (!waiting_.empty() && waiting_.front() == key) waiting_.pop_front();
  std::vector<std::string>& list = allowed ? allowed_ : denied_;
  std::vector<std::string>& other = allowed ? denied_ : allowed_;
  if (!containsEntry(list, key)) list.push_back(key);
  // A forgotten client answered again, or one answered twice by a race, is in one list only.
  std::erase(other, key);
  while (list.size() > kListLimit) list.erase(list.begin());
  store(kAllowedKey, allowed_);
  store(kDeniedKey, denied_);
  emit changed();
  auto callers = std::move(callers_[key]);
  callers_.erase(key);
  wholeNames_.erase(key);
  for (auto& caller : callers) caller(allowed);
  showNext();
}

void MCPConsent::revoke(const std::string& name, const std::string& program) {
  const std::string key = ConsentNames::entry(name, program);
  std::erase(allowed_, key);
  std::erase(denied_, key);
  store(kAllowedKey, allowed_);
  store(kDeniedKey, denied_);
  emit changed();
}

void MCPConsent::store(const char* key, const std::vector<std::string>& entries) {
  QStringList list;
  for (const std::string& item : entries) list.push_back(QString::fromStdString(item));
  settings_.setValue(QString::fromUtf8(key), list);
  settings_.sync();
}

}  // namespace vx
