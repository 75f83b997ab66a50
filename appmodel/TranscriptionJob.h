#pragma once
// The transcription job: the microphone recording turned into the open project's transcript.

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "appmodel/JobContext.h"
#include "appmodel/ModelTask.h"
#include "appmodel/Observable.h"

namespace vx {

class TranscriptionJob {
 public:
  // How a transcription ended: the number of words put into the transcript (0: no speech was
  // found), or the sentence shown in `errorMessage` (empty when there was none to show: another
  // transcription under way, nothing to transcribe, cancelled, or the project closed meanwhile).
  using TranscriptionDone = std::function<void(std::expected<std::size_t, std::string>)>;

  explicit TranscriptionJob(JobContext context)
      : model_(context.model), threads_(context.threads), services_(context.services) {}
  TranscriptionJob(const TranscriptionJob&) = delete;
  TranscriptionJob& operator=(const TranscriptionJob&) = delete;

  Observable<std::optional<double>> transcriptionProgress;
  Observable<TaskHandle> transcriptionTask;  // internal

  // Transcribes the microphone audio into the project's transcript, replacing it whole, in
  // `locale` (the user's when none); `done`, when given, is told once how it ended.
  void transcribe(std::optional<std::string> locale = std::nullopt, TranscriptionDone done = {});
  // The asset of the first clip of the first microphone track; nothing without one.
  std::optional<std::string> transcribableAsset() const;

 private:
  AppModel& model_;
  JobThreads& threads_;
  const JobServices& services_;
};

}  // namespace vx
