#include "render/Privacy/RedactionScanner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "core/Privacy/ProjectRedactions.h"
#include "core/Privacy/RedactionTracker.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/dispatch/UsableCores.h"
#include "render/Source/VideoFrameSource.h"

namespace vx::RedactionScanner {

namespace {

// The chunks of one movie, shared out to the workers in order; the first failure stops them all.
class ChunkRun {
 public:
  ChunkRun(std::span<const TimeRange> chunks, std::stop_token caller)
      : chunks_(chunks), results_(chunks.size()) {
    callback_.emplace(caller, [this] { stop_.request_stop(); });
  }

  std::optional<std::size_t> next() {
    const std::size_t i = next_.fetch_add(1);
    if (i >= chunks_.size() || stop_.stop_requested()) return std::nullopt;
    return i;
  }
  const TimeRange& chunk(std::size_t i) const { return chunks_[i]; }
  std::stop_token token() const { return stop_.get_token(); }

  void deliver(std::size_t i, Result result) {
    std::lock_guard lock(mutex_);
    results_[i] = std::move(result);
  }
  void fail(RedactionScanError error) {
    {
      std::lock_guard lock(mutex_);
      // A worker stopped by another's failure reports cancellation; the failure itself wins.
      if (!failure_ || (failure_->kind() == RedactionScanError::Kind::cancelled &&
                        error.kind() != RedactionScanError::Kind::cancelled))
        failure_ = std::move(error);
    }
    stop_.request_stop();
  }

  std::expected<Result, RedactionScanError> outcome() {
    std::lock_guard lock(mutex_);
    if (failure_) return std::unexpected(*failure_);
    Result merged;
    for (std::optional<Result>& r : results_) {
      if (!r) return std::unexpected(RedactionScanError::cancelled());
      merged.sightings.insert(merged.sightings.end(), r->sightings.begin(), r->sightings.end());
      merged.scanTimes.insert(merged.scanTimes.end(), r->scanTimes.begin(), r->scanTimes.end());
      merged.examinations.insert(merged.examinations.end(), r->examinations.begin(), r->examinations.end());
      merged.recognitions += r->recognitions;
    }
    return merged;
  }

 private:
  std::span<const TimeRange> chunks_;
  std::atomic<std::size_t> next_{0};
  std::stop_source stop_;
  std::optional<std::stop_callback<std::function<void()>>> callback_;
  std::mutex mutex_;
  std::vector<std::optional<Result>> results_;
  std::optional<RedactionScanError> failure_;
};

void sortResult(Result& result) {
  std::stable_sort(result.sightings.begin(), result.sightings.end(),
                   [](const RedactionSighting& a, const RedactionSighting& b) { return a.t < b.t; });
  std::sort(result.scanTimes.begin(), result.scanTimes.end());
  std::stable_sort(result.examinations.begin(), result.examinations.end(),
                   [](const Examination& a, const Examination& b) { return a.t < b.t; });
}

// The chunks of one movie scanned by up to `workers` threads, each with one recogniser for all
// the chunks it takes; progress goes to `meter`, and the caller reports the end.
std::expected<Result, RedactionScanError> scanMovie(const std::filesystem::path& url,
                                                    std::span<const TimeRange> ranges,
                                                    const FrameReading& reading,
                                                    std::span<const double> events, const Options& options,
                                                    ProgressMeter& meter, std::stop_token stop,
                                                    const Environment& environment) {
  double total = 0;
  for (const TimeRange& r : ranges) total += r.duration;
  const int workers = workerCount(environment.activeProcessors, options.maxConcurrency);
  const std::vector<TimeRange> pieces = chunks(
      ranges, std::max(options.minimumChunk, std::max(total, kTimeSlack) / workers), options.minimumChunk);
  if (pieces.empty()) return Result{};

  ChunkRun run(pieces, stop);
  const auto work = [&] {
    auto recognizer = environment.makeRecognizer();
    if (!recognizer) return run.fail(RedactionScanError::recognizer(recognizer.error()));
    while (auto i = run.next()) {
      auto source = environment.openSource(url);
      if (!source) return run.fail(RedactionScanError::recording(source.error()));
      auto result =
          scanChunk(run.chunk(*i), **source, **recognizer, reading, events, options, meter, run.token());
      if (!result) return run.fail(result.error());
      run.deliver(*i, std::move(*result));
    }
  };
  {
    std::vector<std::jthread> threads;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(workers), pieces.size());
    for (std::size_t i = 0; i < count; ++i) threads.emplace_back(work);
  }
  auto result = run.outcome();
  if (result) sortResult(*result);
  return result;
}

// The timeline's clips grouped by asset, in the order the assets first play, each with the
// source ranges its clips play.
std::vector<std::pair<std::string, std::vector<TimeRange>>> rangesByAsset(const DemoProject& project) {
  std::vector<std::pair<std::string, std::vector<TimeRange>>> out;
  for (const VideoClip& clip : project.timeline.clips) {
    auto it =
        std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == clip.asset; });
    if (it == out.end()) it = out.insert(out.end(), {clip.asset, {}});
    it->second.push_back({clip.sourceStart, std::max(0.0, clip.sourceSpan())});
  }
  for (auto& [asset, ranges] : out) ranges = TimeRange::merged(ranges, ProjectRedactions::kRangeSlack);
  return out;
}

std::vector<double> eventTimes(const RecordingMetadata& metadata) {
  std::vector<double> times;
  for (const ClickEvent& c : metadata.clicks) times.push_back(c.t);
  for (const KeystrokeEvent& k : metadata.keystrokes) times.push_back(k.t);
  for (const AppFocusSpan& a : metadata.appSpans) times.push_back(a.t);
  std::sort(times.begin(), times.end());
  return times;
}

Date now() { return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()); }

}  // namespace

void ProgressMeter::add(double seconds) {
  double share = 0;
  {
    std::lock_guard lock(lock_);
    done_ += std::max(0.0, seconds);
    share = std::min(done_ / total_, 1.0);
  }
  if (report_) report_(share);
}

double ProgressMeter::done() const {
  std::lock_guard lock(lock_);
  return done_;
}

Environment Environment::system() {
  Environment e;
  e.openSource =
      [](const std::filesystem::path& url) -> std::expected<std::unique_ptr<FrameSource>, ExportError> {
    auto source = VideoFrameSource::open(url);
    if (!source) return std::unexpected(source.error());
    return std::unique_ptr<FrameSource>(std::move(*source));
  };
  e.makeRecognizer = makeTextRecognizer;
  e.activeProcessors = static_cast<int>(usableCores());
  return e;
}

int workerCount(int activeProcessors, int maxConcurrency) {
  return std::max(1, std::min(activeProcessors / 2, maxConcurrency));
}

std::vector<TimeRange> chunks(std::span<const TimeRange> ranges, double chunkLength, double minimumChunk) {
  std::vector<TimeRange> out;
  chunkLength = std::max(chunkLength, kTimeSlack);
  for (const TimeRange& range : ranges) {
    const double s = range.start;
    const double e = range.start + range.duration;
    if (e - kTimeSlack <= s) continue;
    double c = s;
    double next = s;
    do {
      next = c + chunkLength;
      if (e - next < minimumChunk * 0.5) next = e;
      out.push_back({c, std::max(0.0, next - c)});
      c = next;
    } while (e - kTimeSlack > next);
  }
  return out;
}

std::expected<Result, RedactionScanError> scan(
    const std::filesystem::path& url, std::span<const TimeRange> ranges, const RedactionSettings& settings,
    std::span<const double> events, std::span<const std::uint8_t> fingerprintKey, const Options& options,
    const Progress& progress, std::stop_token stop, const Environment& environment) {
  double total = 0;
  for (const TimeRange& r : ranges) total += r.duration;
  ProgressMeter meter(total, progress);
  const SensitiveTextClassifier classifier(settings);
  const FrameReading reading{classifier, fingerprintKey, options.minimumTextHeight};
  auto result = scanMovie(url, ranges, reading, events, options, meter, stop, environment);
  if (result && progress) progress(1.0);
  return result;
}

std::expected<ProjectScan, RedactionScanError> scan(const DemoProject& project, const ProjectPackage& package,
                                                    std::span<const std::uint8_t> fingerprintKey,
                                                    const Options& options, const Progress& progress,
                                                    std::stop_token stop, const Environment& environment) {
  if (project.timeline.clips.empty()) return ProjectScan{{}, {now(), project.redactionSettings, {}}, {}};

  const auto assets = rangesByAsset(project);
  const std::vector<double> events = eventTimes(project.metadata);
  double total = 0;
  for (const auto& [asset, ranges] : assets)
    for (const TimeRange& r : ranges) total += r.duration;
  ProgressMeter meter(total, progress);
  const SensitiveTextClassifier classifier(project.redactionSettings);
  const FrameReading reading{classifier, fingerprintKey, options.minimumTextHeight};

  std::vector<double> typing;
  for (const KeystrokeEvent& k : project.metadata.keystrokes)
    if (!k.isShortcut) typing.push_back(k.t);
  const double aspect = static_cast<double>(project.sourceSize.width) /
                        static_cast<double>(std::max<std::int64_t>(project.sourceSize.height, 1));
  const RedactionStyle style =
      project.redactionSettings.prefersBlur ? RedactionStyle::blur : RedactionStyle::mask;

  ProjectScan out;
  for (const auto& [asset, ranges] : assets) {
    auto result =
        scanMovie(package.assetURL(asset), ranges, reading, events, options, meter, stop, environment);
    if (!result) return std::unexpected(result.error());
    double duration = 0;
    for (const TimeRange& r : ranges) duration = std::max(duration, r.end());
    if (ranges.empty()) duration = project.timeline.duration();
    std::vector<double> recognised;
    for (const Examination& e : result->examinations) recognised.push_back(e.t);
    const RedactionTracker tracker(std::move(recognised), typing, aspect, duration);
    std::vector<RedactionTrack> tracks = tracker.tracks(result->sightings, asset, style);
    joinSplitTracks(tracks);
    extendToExaminations(tracks, result->examinations, duration);
    startWhereEntered(tracks, result->sightings);
    out.tracks.insert(out.tracks.end(), std::make_move_iterator(tracks.begin()),
                      std::make_move_iterator(tracks.end()));
    out.result.sightings.insert(out.result.sightings.end(), result->sightings.begin(),
                                result->sightings.end());
    out.result.scanTimes.insert(out.result.scanTimes.end(), result->scanTimes.begin(),
                                result->scanTimes.end());
    out.result.examinations.insert(out.result.examinations.end(), result->examinations.begin(),
                                   result->examinations.end());
    out.result.recognitions += result->recognitions;
  }
  if (progress) progress(1.0);
  sortResult(out.result);
  std::stable_sort(out.tracks.begin(), out.tracks.end(),
                   [](const RedactionTrack& a, const RedactionTrack& b) { return a.start < b.start; });
  out.info = {now(), project.redactionSettings, ProjectRedactions::usedSourceRanges(project)};
  return out;
}

}  // namespace vx::RedactionScanner
