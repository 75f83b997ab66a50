#pragma once
// An optional on-device language model with guided generation: instructions fixed per session, one
// prompt in, content shaped by a JSON schema out. Nothing here sends text off the computer.

#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

namespace vx {

enum class LanguageModelAvailability {
  available,
  // The hardware cannot run the model.
  deviceNotEligible,
  // The user has switched the model off.
  modelDisabled,
  // The model is still being fetched or prepared.
  modelNotReady,
  // Any other reason, such as no local model runtime at all.
  unavailable,
};

class LanguageModelError {
 public:
  explicit LanguageModelError(std::string detail) : detail_(std::move(detail)) {}
  const std::string& message() const { return detail_; }
  bool operator==(const LanguageModelError&) const = default;

 private:
  std::string detail_;
};

struct GenerationOptions {
  // Always take the likeliest token.
  bool greedy = true;
  // Absent: the model's own; absent limit: none.
  std::optional<double> temperature;
  std::optional<int> maximumResponseTokens;
};

class LanguageModelSession {
 public:
  virtual ~LanguageModelSession() = default;
  // Generated content conforming to `schemaJSON` (a JSON Schema object), as JSON text. Blocks; the
  // model gives up when `stop` is requested.
  virtual std::expected<std::string, LanguageModelError> respond(const std::string& prompt,
                                                                const std::string& schemaJSON,
                                                                const GenerationOptions& options,
                                                                std::stop_token stop) = 0;
};

class LanguageModel {
 public:
  virtual ~LanguageModel() = default;
  // Asked afresh on every call.
  virtual LanguageModelAvailability availability() const = 0;
  // A new session with no history; only when available.
  virtual std::unique_ptr<LanguageModelSession> makeSession(const std::string& instructions) = 0;
};

// The system's default model. No local model runtime is part of this build, so it is always
// `unavailable`.
std::unique_ptr<LanguageModel> makeSystemLanguageModel();

}  // namespace vx
