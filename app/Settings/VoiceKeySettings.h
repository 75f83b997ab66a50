#pragma once
// Saving and removing the speech-service key from the settings window: the key goes to the keyring
// through VoiceCredentials and to the model, never to the settings file or a log.

#include <functional>
#include <string_view>

#include "app/Settings/SettingsState.h"

namespace vx {

class AppModel;
class VoiceCredentials;

class VoiceKeySettings {
 public:
  // The model must outlive every save started here, the credentials this object.
  VoiceKeySettings(AppModel& model, const VoiceCredentials& credentials)
      : model_(model), credentials_(credentials) {}

  // Stores the draft's key when it may be saved (nothing happens otherwise), then lists the
  // account's voices with it and hands the line to show to `shown` (on the main thread, only while
  // the model exists). A keyring failure goes to the model's error message, and nothing else changes.
  void save(std::string_view draft, std::function<void(SettingsState::ValidationLine)> shown) const;
  // Deletes the stored key and forgets it in the model.
  void remove() const;

 private:
  AppModel& model_;
  const VoiceCredentials& credentials_;
};

}  // namespace vx
