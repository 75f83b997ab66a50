#include "voice/Labeling/FoundationModelLabeler.h"

#include <fmt/format.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/llm/LanguageModel.h"

namespace vx {
namespace {

// Whole seconds, cut toward zero; a value that is no number counts as 0.
long long wholeSeconds(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  return static_cast<long long>(std::trunc(std::clamp(seconds, -9.0e15, 9.0e15)));
}

std::string quote(std::string_view text) {
  std::string words;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size() && count < FoundationModelLabeler::kQuotedWords) {
    const std::size_t end = std::min(text.find(' ', i), text.size());
    if (end > i) {
      if (!words.empty()) words.push_back(' ');
      words.append(text.substr(i, end - i));
      ++count;
    }
    i = end + 1;
  }
  if (words.empty()) return "(nothing said)";
  return "\u201C" + words + "\u201D";
}

// One request's result, shared between the waiting caller and the thread that asks the model: a
// request the caller gave up on finishes on its own, touching nothing the caller owned.
struct Exchange {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<std::expected<std::string, LanguageModelError>> answer;
};

}  // namespace

const std::string& FoundationModelLabeler::instructions() {
  static const std::string text =
      "You help edit a product launch video. You get the video's beats in order: when each starts, what is said, "
      "and how much the presenter clicks or types. Label each beat with its role:\n"
      "- hook: the opening line meant to grab attention, said to the viewer\n"
      "- explain: the presenter tells the viewer why something matters\n"
      "- demo: the presenter walks through the product on screen\n"
      "- cta: the closing ask - sign up, download, try it, visit a link\n"
      "There is at most one hook, near the start, and the cta comes at the end.";
  return text;
}

const std::string& FoundationModelLabeler::Labels::schemaJSON() {
  static const std::string schema = [] {
    const nlohmann::json label = {
        {"type", "object"},
        {"properties",
         {{"number", {{"type", "integer"}, {"description", "The beat's number, as given."}}},
          {"role",
           {{"type", "string"},
            {"description", "What the beat is for."},
            {"enum", {"hook", "explain", "demo", "cta"}}}}}},
        {"required", {"number", "role"}},
        {"additionalProperties", false},
    };
    const nlohmann::json labels = {
        {"type", "object"},
        {"properties",
         {{"beats", {{"type", "array"}, {"description", "One entry per numbered beat, in order."}, {"items", label}}}}},
        {"required", {"beats"}},
        {"additionalProperties", false},
    };
    return labels.dump();
  }();
  return schema;
}

std::optional<FoundationModelLabeler::Labels> FoundationModelLabeler::Labels::fromGeneratedContent(std::string_view json) {
  const nlohmann::json content = nlohmann::json::parse(json, nullptr, false);
  if (content.is_discarded() || !content.is_object()) return std::nullopt;
  const auto beats = content.find("beats");
  if (beats == content.end() || !beats->is_array()) return std::nullopt;
  Labels out;
  for (const nlohmann::json& entry : *beats) {
    if (!entry.is_object()) continue;
    const auto number = entry.find("number");
    const auto role = entry.find("role");
    if (number == entry.end() || role == entry.end() || !role->is_string()) continue;
    if (!number->is_number_integer()) continue;
    out.beats.push_back({number->get<std::int64_t>(), role->get<std::string>()});
  }
  return out;
}

std::string FoundationModelLabeler::beatLine(const Beat& beat, std::size_t number, double duration) {
  return fmt::format("{}. at {}s of {}s, {} clicks, {} keys: {}", number, wholeSeconds(beat.range.start),
                     wholeSeconds(duration), beat.clicks, beat.keys, quote(beat.text));
}

std::string FoundationModelLabeler::prompt(std::span<const Beat> chunk, std::size_t offset, double duration) {
  std::string out = "Label these beats:\n";
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += beatLine(chunk[i], offset + i + 1, duration);
  }
  return out;
}

std::optional<ShotIntent> FoundationModelLabeler::intent(std::string_view role) { return enumFromRaw<ShotIntent>(role); }

std::vector<BeatLabel> FoundationModelLabeler::mapAnswer(const Labels& answer, std::span<const Beat> chunk,
                                                         std::size_t offset) {
  std::vector<BeatLabel> out;
  for (const Label& entry : answer.beats) {
    const std::int64_t j = entry.number - 1 - static_cast<std::int64_t>(offset);
    if (j < 0 || j >= static_cast<std::int64_t>(chunk.size())) continue;
    const auto found = intent(entry.role);
    if (!found) continue;
    out.push_back(BeatLabel{chunk[static_cast<std::size_t>(j)].range.start, *found});
  }
  return out;
}

std::expected<std::vector<BeatLabel>, BeatLabelingError> FoundationModelLabeler::labels(std::span<const Beat> beats,
                                                                                       double duration,
                                                                                       std::stop_token stop) {
  std::vector<BeatLabel> out;
  for (std::size_t offset = 0; offset < beats.size(); offset += kChunkSize) {
    if (stop.stop_requested()) return std::unexpected(BeatLabelingError::cancelled);
    const std::span<const Beat> chunk = beats.subspan(offset, std::min(kChunkSize, beats.size() - offset));
    auto labelled = label(chunk, offset, duration, stop);
    if (!labelled) return std::unexpected(labelled.error());
    out.insert(out.end(), labelled->begin(), labelled->end());
  }
  return out;
}

std::expected<std::vector<BeatLabel>, BeatLabelingError> FoundationModelLabeler::label(std::span<const Beat> chunk,
                                                                                      std::size_t offset, double duration,
                                                                                      std::stop_token stop) {
  std::shared_ptr<LanguageModelSession> session = model_.makeSession(instructions());
  if (!session) return std::unexpected(BeatLabelingError::failed);
  auto exchange = std::make_shared<Exchange>();
  std::stop_source giveUp;
  GenerationOptions options;
  options.greedy = true;
  // The request runs on its own thread so that the time limit and the caller's cancellation can end
  // the wait even when the model does not stop at once.
  std::thread([session, exchange, prompt = prompt(chunk, offset, duration), options, token = giveUp.get_token()] {
    auto answer = session->respond(prompt, Labels::schemaJSON(), options, token);
    std::lock_guard lock(exchange->mutex);
    exchange->answer = std::move(answer);
    exchange->done.notify_all();
  }).detach();

  std::unique_lock lock(exchange->mutex);
  std::stop_callback wake(stop, [&exchange] {
    std::lock_guard inner(exchange->mutex);
    exchange->done.notify_all();
  });
  const bool answered = exchange->done.wait_for(lock, timeout_, [&] { return exchange->answer.has_value() || stop.stop_requested(); });
  if (!exchange->answer) {
    giveUp.request_stop();
    return std::unexpected(answered ? BeatLabelingError::cancelled : BeatLabelingError::timedOut);
  }
  auto answer = std::move(*exchange->answer);
  lock.unlock();
  if (!answer) return std::unexpected(BeatLabelingError::failed);
  auto labels = Labels::fromGeneratedContent(*answer);
  if (!labels) return std::unexpected(BeatLabelingError::failed);
  return mapAnswer(*labels, chunk, offset);
}

namespace OnDeviceBeatLabeler {

std::optional<std::string> unavailableReason(const LanguageModel& model) {
  switch (model.availability()) {
    case LanguageModelAvailability::available:
      return std::nullopt;
    case LanguageModelAvailability::deviceNotEligible:
      return "this computer can't run the on-device model";
    case LanguageModelAvailability::modelDisabled:
      return "the on-device model is turned off";
    case LanguageModelAvailability::modelNotReady:
      return "the on-device model is still downloading";
    case LanguageModelAvailability::unavailable:
      return "the on-device model isn't available";
  }
  return "the on-device model isn't available";
}

std::unique_ptr<BeatLabeling> make(LanguageModel& model) {
  if (unavailableReason(model)) return nullptr;
  return std::make_unique<FoundationModelLabeler>(model);
}

}  // namespace OnDeviceBeatLabeler
}  // namespace vx
