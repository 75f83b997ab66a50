#pragma once
// The privacy scan: reads the screen recording of a project, recognises the text on frames sampled
// a few times a second, lets the sensitive-text classifier name what is sensitive, and links the
// findings into redaction tracks. A 160 by 90 thumbnail of each sample is compared with the last
// recognised one: only the band of rows that changed is recognised again, unchanged samples keep
// the earlier findings, the whole frame is recognised again at fixed intervals, and an input event
// (click, key press, application switch) makes the next sample be recognised in any case. A sample
// too soon after a recognition to be read again still measures where the picture around each
// finding moved (a page scrolled), and a finding not read again is followed the same way, so that
// covers hold a moving text on every sample, not only where it was read; where findings moved
// between two samples every picture in between is followed too, so that a cover steps with its
// text from frame to frame. For a text new at a
// recognition the frames before are looked back at, so that its cover starts with the first frame
// that showed it, however long it stood there; a text that came into view by moving (a page
// scrolled it in past an edge) is followed back picture by picture, its cover at its place in each
// frame from the first that showed any of it. The
// recording is cut into chunks scanned in parallel, one worker thread per chunk at a time, each
// with its own frame source and text recogniser.
//
// The scan holds no state between calls. Progress may be reported from any worker thread.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <vector>

#include "core/Privacy/RedactionScanInfo.h"
#include "core/Privacy/RedactionSettings.h"
#include "core/Privacy/RedactionSighting.h"
#include "core/Privacy/RedactionTrack.h"
#include "core/Util/TimeRange.h"
#include "platform/vision/TextRecognizer.h"
#include "render/Privacy/FrameTextRecognition.h"
#include "render/Privacy/RedactionScanError.h"
#include "render/Source/FrameSource.h"

namespace vx {

struct DemoProject;
struct ProjectPackage;

namespace RedactionScanner {

struct Options {
  double checksPerSecond = 4.0;  // samples per second of source time; below 0.5 counts as 0.5
  // Seconds after which a sample is recognised in full even when its thumbnail shows no change.
  double fullScanInterval = 10.0;
  float minimumTextHeight = 0.006f;  // a fraction of the frame height
  // Seconds after a recognition before a partial change without an input event is recognised again.
  double busyInterval = 0.5;
  int maxConcurrency = 4;
  // The smallest chunk in seconds; a remainder shorter than half of it joins the chunk before.
  double minimumChunk = 4.0;
};

// One recognition: when, and which rows of the frame it read.
struct Examination {
  double t = 0;
  Band rows;
  bool operator==(const Examination&) const = default;
};

struct Result {
  std::vector<RedactionSighting> sightings;  // by `t`, the sightings of one sample in their order
  // Every source time at which the screen was examined (recognised, or confirmed unchanged).
  std::vector<double> scanTimes;
  std::int64_t recognitions = 0;
  // The recognitions themselves, by time. Only these looked at the screen: a sample confirmed
  // unchanged by its thumbnail did not, so covers reach back (and on) to these alone.
  std::vector<Examination> examinations;
};

using Progress = std::function<void(double)>;

// The progress of one scan, shared by its chunks: source seconds handled out of the total.
class ProgressMeter {
 public:
  ProgressMeter(double total, Progress report)
      : total_(std::max(total, 0.000001)), report_(std::move(report)) {}
  // Adds handled seconds (negative counts as none) and reports the share done, at most 1.
  void add(double seconds);
  double done() const;
  double total() const { return total_; }

 private:
  mutable std::mutex lock_;
  double done_ = 0;
  const double total_;
  const Progress report_;
};

// What a scan uses of the platform; tests replace parts of it.
struct Environment {
  std::function<std::expected<std::unique_ptr<FrameSource>, ExportError>(const std::filesystem::path&)>
      openSource;
  std::function<std::expected<std::unique_ptr<TextRecognizer>, TextRecognitionError>()> makeRecognizer;
  // Processors to share out; half of them (at most the options' concurrency) scan at once.
  int activeProcessors = 1;

  // The movie decoder, Tesseract and this machine's processors.
  static Environment system();
};

struct ProjectScan {
  std::vector<RedactionTrack> tracks;
  RedactionScanInfo info;
  Result result;
};

// Scans every used source range of the project, in the recording of each clip that plays it, and
// makes the tracks of what it found (each with the asset it was found in) and the scan record. A
// project without clips gives nothing and reports no progress.
std::expected<ProjectScan, RedactionScanError> scan(const DemoProject& project, const ProjectPackage& package,
                                                    std::span<const std::uint8_t> fingerprintKey,
                                                    const Options& options = {},
                                                    const Progress& progress = {}, std::stop_token stop = {},
                                                    const Environment& environment = Environment::system());

// Scans the source ranges of one movie. `events` are the input-event times, ascending.
std::expected<Result, RedactionScanError> scan(
    const std::filesystem::path& url, std::span<const TimeRange> ranges, const RedactionSettings& settings,
    std::span<const double> events, std::span<const std::uint8_t> fingerprintKey, const Options& options = {},
    const Progress& progress = {}, std::stop_token stop = {},
    const Environment& environment = Environment::system());

// Sample times closer than this are one time.
inline constexpr double kTimeSlack = 0.000001;

// Half the processors, at most `maxConcurrency`, at least 1.
int workerCount(int activeProcessors, int maxConcurrency);
// The ranges cut into chunks of `chunkLength` seconds, in order; empty ranges are skipped and a
// remainder shorter than half of `minimumChunk` joins the chunk before it.
std::vector<TimeRange> chunks(std::span<const TimeRange> ranges, double chunkLength, double minimumChunk);

// Scans one chunk with its own frame source and recogniser.
std::expected<Result, RedactionScanError> scanChunk(const TimeRange& chunk, FrameSource& source,
                                                    TextRecognizer& recognizer, const FrameReading& reading,
                                                    std::span<const double> events, const Options& options,
                                                    ProgressMeter& meter, std::stop_token stop);

// How far the covers of a scan reach (RedactionCoverReach.cpp). The tracker links sightings that
// overlap from one recognition to the next; these make its covers hide the text also between
// recognitions.

// An item missed on two recognitions in a row comes out of the tracker as several tracks of the
// same text, one after the other; they are joined again, the cover holding both places over the
// gap, when the later begins at most this long after the earlier was last seen.
constexpr double kJoinGap = 1.0;
void joinSplitTracks(std::vector<RedactionTrack>& tracks);

// The tracks' start and end moved out to the recognitions before and after them that read their
// rows: a cover reaches back over every sample that was not looked at.
void extendToExaminations(std::vector<RedactionTrack>& tracks, std::span<const Examination> examinations,
                          double duration);

// A track whose first sighting tells that its text came into view by moving starts where it
// entered, not at the recognitions before, which saw other text in the place it was found in.
void startWhereEntered(std::vector<RedactionTrack>& tracks, std::span<const RedactionSighting> sightings);

}  // namespace RedactionScanner
}  // namespace vx
