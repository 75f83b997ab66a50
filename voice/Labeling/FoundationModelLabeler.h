#pragma once
// Labels the camera director's beats with the on-device language model: what each beat is for
// (the hook, an explanation, a demonstration, the closing call to action), asked in chunks of 24
// with guided generation, each chunk in a fresh session and given at most 8 seconds. Nothing leaves
// the computer.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/Director/CameraDirector/BeatLabeling.h"
#include "core/Director/CameraDirector/ShotIntent.h"

namespace vx {

class LanguageModel;

class FoundationModelLabeler final : public BeatLabeling {
 public:
  static constexpr std::size_t kChunkSize = 24;
  static constexpr std::size_t kQuotedWords = 40;
  static constexpr std::chrono::milliseconds kTimeout{8000};

  // The generated records: one entry per numbered beat.
  struct Label {
    std::int64_t number = 0;
    std::string role;
    bool operator==(const Label&) const = default;
  };
  struct Labels {
    std::vector<Label> beats;
    bool operator==(const Labels&) const = default;
    // The generation schema (JSON Schema), descriptions and the role guide included.
    static const std::string& schemaJSON();
    // Entries without an integer "number" or a string "role" are dropped; content that is no
    // object with a "beats" list is nothing.
    static std::optional<Labels> fromGeneratedContent(std::string_view json);
  };

  static const std::string& instructions();

  // `model` must outlive the labeller; `timeout` bounds each chunk's request.
  explicit FoundationModelLabeler(LanguageModel& model, std::chrono::milliseconds timeout = kTimeout)
      : model_(model), timeout_(timeout) {}

  std::expected<std::vector<BeatLabel>, BeatLabelingError> labels(std::span<const Beat> beats, double duration,
                                                                  std::stop_token stop) override;

  // "3. at 12s of 95s, 2 clicks, 0 keys: “…”" for the beat numbered `number`.
  static std::string beatLine(const Beat& beat, std::size_t number, double duration);
  // "Label these beats:\n" and the chunk's lines, numbered from `offset` + 1.
  static std::string prompt(std::span<const Beat> chunk, std::size_t offset, double duration);
  // The model's role names ("hook" … "cta", exactly); nothing for any other.
  static std::optional<ShotIntent> intent(std::string_view role);
  // The answer's entries that name a beat of the chunk with a known role, in answer order.
  static std::vector<BeatLabel> mapAnswer(const Labels& answer, std::span<const Beat> chunk, std::size_t offset);

 private:
  std::expected<std::vector<BeatLabel>, BeatLabelingError> label(std::span<const Beat> chunk, std::size_t offset,
                                                                 double duration, std::stop_token stop);

  LanguageModel& model_;
  std::chrono::milliseconds timeout_;
};

namespace OnDeviceBeatLabeler {

// Why the model cannot be used ("the on-device model isn't available"), a fragment without a full
// stop; nothing when it can. Asks the model afresh on every call.
std::optional<std::string> unavailableReason(const LanguageModel& model);
// A labeller when the model can be used; nothing otherwise.
std::unique_ptr<BeatLabeling> make(LanguageModel& model);

}  // namespace OnDeviceBeatLabeler
}  // namespace vx
