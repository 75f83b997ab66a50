#include "app/Settings/VoiceKeySettings.h"

#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/VoiceoverJob.h"
#include "voice/Credentials/VoiceCredentials.h"

namespace vx {

void VoiceKeySettings::save(std::string_view text,
                            std::function<void(SettingsState::ValidationLine)> shown) const {
  const SettingsState::KeyDraft draft = SettingsState::checkDraft(text);
  if (!draft.canSave) return;
  if (auto stored = credentials_.save(draft.key); !stored) {
    model_.messages().errorMessage.set(stored.error().message());
    return;
  }
  model_.voiceover().elevenLabsKey.set(draft.key);
  model_.voiceover().loadVoices(
      std::function<void(VoiceListing)>([&model = model_, shown = std::move(shown)](VoiceListing ending) {
        if (shown) shown(SettingsState::validationLine(ending, model.voiceover().voices->size()));
      }));
}

void VoiceKeySettings::remove() const {
  credentials_.clear();
  model_.voiceover().elevenLabsKey.set(std::nullopt);
}

}  // namespace vx
