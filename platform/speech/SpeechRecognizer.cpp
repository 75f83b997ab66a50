#include "platform/speech/SpeechRecognizer.h"

#include "platform/module/Modules.h"
#include "platform/speech/pocketsphinx/PocketsphinxModule.h"

namespace vx {

std::expected<std::unique_ptr<SpeechRecognizer>, SpeechError> makePocketsphinxRecognizer(
    std::string_view localeIdentifier, const std::filesystem::path& modelDirectory) {
  const auto module = Modules::loaded<PocketsphinxModule>();
  if (!module) return std::unexpected(SpeechError(SpeechError::Kind::modelMissing, module.error().message()));
  return (*module)->makeRecognizer(localeIdentifier, modelDirectory);
}

}  // namespace vx
