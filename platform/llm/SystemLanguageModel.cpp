#include "platform/llm/LanguageModel.h"

namespace vx {
namespace {

class NoLanguageModel final : public LanguageModel {
 public:
  LanguageModelAvailability availability() const override { return LanguageModelAvailability::unavailable; }
  std::unique_ptr<LanguageModelSession> makeSession(const std::string&) override { return nullptr; }
};

}  // namespace

std::unique_ptr<LanguageModel> makeSystemLanguageModel() { return std::make_unique<NoLanguageModel>(); }

}  // namespace vx
