#pragma once
// Writes the screen frames and system audio of one recording into numbered segment movies of about
// 30 seconds, on a timeline without the paused stretches, and keeps "manifest.json" up to date.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "capture/CaptureError.h"
#include "core/Util/Date.h"
#include "core/Util/DecodingError.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/Size2.h"
#include "core/Util/UUID.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/CountingGroup.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/media/EncoderSettings.h"
#include "platform/media/MediaSample.h"
#include "platform/media/MediaTime.h"
#include "platform/media/MovieWriter.h"

namespace vx {

// What a segment writer uses of the platform; tests replace parts of it.
struct SegmentWriterEnvironment {
  MovieWriterFactory makeWriter = makeRecordingMovieWriter;
  // The host clock, on which sample times are stamped; pauses are measured with it.
  const Clock* clock = &hostClock();
  // Whether segments are encoded as HEVC rather than H.264; nothing: the machine is asked (once per
  // process) when a segment is first written, not when the application starts.
  std::optional<bool> hevc;
};

class SegmentWriter : public std::enable_shared_from_this<SegmentWriter> {
 public:
  // One finished segment file.
  struct Segment {
    std::int64_t index = 0;
    // "segment-%03d.mov" of the index.
    std::string fileName;
    // Pause-free timeline time at which the segment begins, seconds.
    double start = 0;
    // Timeline time at which it ends, minus `start`.
    double duration = 0;

    static Segment decode(const JSONReader& r);
    void encode(JSONWriter& w) const;
    bool operator==(const Segment&) const = default;
  };

  // The contents of "manifest.json": what the recovery store reads after an interruption. Every key
  // is required when read; there are no defaults.
  struct Manifest {
    UUID recordingID;
    // When this copy was written.
    Date createdAt;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t fps = 0;
    // The segments whose files finished, by index ascending; a failed one leaves a hole.
    std::vector<Segment> segments;
    // True only in the copy written when the recording was finished normally.
    bool isComplete = false;

    static Manifest decode(const JSONReader& r);
    void encode(JSONWriter& w) const;
    bool operator==(const Manifest&) const = default;

    // The file's text: keys in the order of the fields, the date as seconds since 2001-01-01 UTC,
    // the identifier in upper case, no white space.
    std::string toJSON() const;
    static std::expected<Manifest, DecodingError> fromJSON(std::string_view text);
    // Replaces `path` whole.
    std::expected<void, std::error_code> save(const std::filesystem::path& path) const;
    // Nothing when the file cannot be read or does not decode.
    static std::optional<Manifest> load(const std::filesystem::path& path);
  };

  using Environment = SegmentWriterEnvironment;

  static constexpr std::string_view kManifestFileName = "manifest.json";
  // The timescale of re-stamped samples.
  static constexpr std::int32_t kTimeScale = 600;
  // How long finish() waits for the segment files to close.
  static constexpr double kFinishTimeoutSeconds = 30;
  // How far the frames may run past the end of a segment while it waits for its system audio.
  static constexpr double kLateAudioSeconds = 1;
  // How much system audio is held while no frame has come.
  static constexpr double kPrerollSeconds = 2;
  // The silence a segment's sound track begins with when no system audio has come for
  // kLateAudioSeconds as its first frame is written (none yet, or the sound server gone): the file
  // can then describe its tracks and go to the disk at once instead of waiting for sound that may
  // come late or never. Sound that comes later sits at its own time, the gap before it silent.
  static constexpr double kLeadingSilenceSeconds = 0.064;
  // A segment's sound track no longer than this holds that silence and the encoder's last frame,
  // and no sound: a join leaves it out.
  static constexpr double kSilentTrackSeconds = 0.1;

  // Creates `directory` with any missing parents, writes the manifest (no segments, not complete)
  // and opens segment 0's file and encoder. Fails when the folder or the manifest cannot be written.
  static std::expected<std::shared_ptr<SegmentWriter>, CaptureError> create(
      std::filesystem::path directory, UUID recordingID, std::int64_t width, std::int64_t height,
      std::int64_t fps, bool hasAudio, double segmentDuration, Environment environment = {});
  ~SegmentWriter();
  SegmentWriter(const SegmentWriter&) = delete;
  SegmentWriter& operator=(const SegmentWriter&) = delete;

  // A screen frame stamped on the host clock. Fails when a segment cannot be opened (the frame is
  // then dropped and the next one tries again), and once when the open segment's file fails (a
  // full disk, isOutOfSpace()): its frames are refused from then on.
  std::expected<void, CaptureError> append(const VideoSample& video);
  // A system-audio buffer stamped on the host clock; dropped when it does not fit. Sound that comes
  // before the first frame is held (the last kPrerollSeconds of it) and written from the first
  // frame's time on, a buffer that spans that time cut where it begins.
  void append(const AudioSample& audio);
  // Starts or ends a pause of the timeline.
  void setPaused(bool paused);
  // Closes the open segment, stops preparing, waits (at most 30 s) for the files, marks the
  // manifest complete and returns the finished segment files in index order. Called once, after
  // the last append.
  std::vector<std::filesystem::path> finish();

  // Recorded seconds without pauses: the timeline time of the last re-stamped frame.
  double totalDuration() const;
  // Host time of the first screen frame, seconds.
  std::optional<double> videoStartHostTime() const;
  std::vector<std::filesystem::path> segmentURLs() const;
  std::filesystem::path manifestURL() const { return directory_ / kManifestFileName; }
  // Every frame in the movie, once: the counts of the recording's health are these, as written.
  std::int64_t framesWritten() const { return framesWritten_; }
  // Of the frames written, those on the disk now, which a recovery after a kill finds in the
  // segments (the encoder's backlog and the open fragments are not): what a checkpoint counts.
  std::int64_t framesOnDisk() const;
  // Of the frames written, those showing the very picture of the frame before them again (a still
  // screen filled in); never more than framesWritten(). A repeat that was not written is no frame.
  std::int64_t repeatedFrames() const { return repeatedFrames_; }
  // Whether a frame appended now would be taken (the open segment's encoder is not full).
  bool isReadyForVideo() const;
  // Whether a file of the recording could not grow for want of room on the disk; from then on
  // nothing more can be recorded.
  bool isOutOfSpace() const { return outOfSpace_.load(); }
  // Whether the disk turned read-only under the recording; from then on nothing more can be recorded.
  bool isOnReadOnlyDisk() const { return readOnlyDisk_.load(); }
  std::int64_t writerRejectedFrames() const { return writerRejectedFrames_; }

  const std::filesystem::path& directory() const { return directory_; }
  const UUID& recordingID() const { return recordingID_; }
  Size2 size() const { return size_; }
  std::int64_t fps() const { return fps_; }
  double segmentDuration() const { return segmentDuration_; }
  bool hasAudio() const { return hasAudio_; }

  static VideoSettings videoSettings(Size2 size, std::int64_t fps, bool hevc);
  static AudioSettings audioSettings();
  // "segment-007.mov"; from index 1000 on every digit is printed ("segment-1000.mov").
  static std::string segmentFileName(std::int64_t index);

  // How long a segment file plays when joined, read from the file: its picture's length where it
  // has one (its sound is cut to it); nothing when it is no movie that can be read.
  static std::optional<double> playingTime(const std::filesystem::path& segment);

  // Joins segment files, in the given order, into one movie at `output` by copying their samples.
  // The segment files stay as they are.
  static std::expected<void, CaptureError> join(const std::vector<std::filesystem::path>& segments,
                                                const std::filesystem::path& output);

  // What a recovery joined: the playing time of the movie made, read from the segment files, and
  // a sentence for each segment file left out because it is no movie that can be read.
  struct RecoveredJoin {
    double duration = 0;
    std::vector<std::string> refused;
    bool operator==(const RecoveredJoin&) const = default;
  };
  // Joins the segment files of an interrupted recording, in the given order, into `output`. Unlike
  // `join`, a segment that cannot be opened as a movie (a damaged file, or one that is no movie at
  // all) is left out and named in the result, so that the rest of the recording still comes back;
  // the join fails when no segment remains. Even a single segment is read and copied sample by
  // sample, never taken as it stands.
  static std::expected<RecoveredJoin, CaptureError> joinRecovered(
      const std::vector<std::filesystem::path>& segments, const std::filesystem::path& output);

 private:
  struct PreparedSegment {
    std::int64_t index = 0;
    std::shared_ptr<MovieWriter> writer;
    bool audio = false;
  };

  SegmentWriter(std::filesystem::path directory, UUID recordingID, Size2 size, std::int64_t fps,
                bool hasAudio, double segmentDuration, Environment environment);

  // Under lock_.
  // The timeline time of a sample stamped `pts`, unless it is paused, before the first frame, or
  // earlier than `notBefore`.
  std::optional<MediaTime> timelineTime(MediaTime pts, MediaTime notBefore) const;
  std::expected<void, CaptureError> startSegment(MediaTime at);
  void beginWithSilence(MediaTime at);
  void appendAudioLocked(const AudioSample& audio);
  // Ends the open segment at `end`. One with system audio first waits for the sound that belongs
  // before `end`, which the sound server delivers later than the frames.
  void finishSegment(MediaTime end);
  void closeSegment(std::shared_ptr<MovieWriter> writer, Segment entry, MediaTime end);
  void closeEndedSegment();
  std::expected<void, std::error_code> writeManifest(bool complete) const;

  std::expected<PreparedSegment, CaptureError> makeSegment(std::int64_t index) const;
  // Notes a failure that no later file can escape: a full or read-only disk.
  void noteDiskFault(const MediaError& error) const;
  void prepare(std::int64_t index);
  std::optional<PreparedSegment> takePrepared(std::int64_t index);
  static void discard(const PreparedSegment& segment);

  // Fixed at creation.
  const std::filesystem::path directory_;
  const UUID recordingID_;
  const Size2 size_;
  const std::int64_t fps_;
  const double segmentDuration_;
  const bool hasAudio_;
  const Environment environment_;

  mutable std::mutex lock_;
  // The open segment.
  std::shared_ptr<MovieWriter> writer_;
  bool audioInput_ = false;
  std::int64_t segmentIndex_ = 0;
  std::optional<MediaTime> segmentStartPTS_;
  // The timeline.
  std::optional<MediaTime> sessionStartPTS_;
  MediaTime lastPTS_ = MediaTime::make(0, kTimeScale);
  // System audio keeps its own order: it comes from the sound server, later than the frames it
  // goes with, so measuring it against the last frame would drop nearly all of it.
  MediaTime lastAudioPTS_ = MediaTime::make(0, kTimeScale);
  std::optional<double> firstSampleHostTime_;
  // Host clock time at which system audio last came.
  std::optional<double> lastAudioArrival_;
  // System audio that came before the first frame, oldest first.
  std::deque<AudioSample> preroll_;
  double pausedAccumulated_ = 0;
  std::optional<double> pauseStartedAt_;
  // The segment that has ended and still takes the system audio of its last moments.
  struct EndedSegment {
    std::shared_ptr<MovieWriter> writer;
    Segment entry;
    MediaTime end;
  };
  std::optional<EndedSegment> ended_;
  // The segments whose files are being closed, and the frames of those that closed whole.
  std::vector<std::shared_ptr<MovieWriter>> closing_;
  std::int64_t closedFramesOnDisk_ = 0;
  // Results.
  std::vector<Segment> segments_;
  bool started_ = false;
  std::atomic<std::int64_t> framesWritten_{0};
  std::atomic<std::int64_t> repeatedFrames_{0};
  std::atomic<std::int64_t> writerRejectedFrames_{0};
  // The picture of the last frame written, held so that its buffer is not used again for another
  // picture while it is compared with the next.
  std::shared_ptr<const PixelBuffer> lastWrittenPicture_;
  // Set by whoever first sees a file refused for want of room (the sample path, a preparation).
  mutable std::atomic<bool> outOfSpace_{false};
  mutable std::atomic<bool> readOnlyDisk_{false};
  // The open segment's failure has been told.
  bool failureTold_ = false;

  mutable std::mutex durationLock_;
  double publishedDuration_ = 0;

  // Preparation of the next segment, guarded by prepareMutex_ and signalled on prepareDone_.
  std::mutex prepareMutex_;
  std::condition_variable prepareDone_;
  std::optional<PreparedSegment> prepared_;
  std::optional<std::int64_t> preparing_;
  bool preparationClosed_ = false;

  CountingGroup pendingFinishes_;
  // Last, so that its queued work has run before the rest goes.
  SerialQueue backgroundQueue_{"com.vexmara.segments", QueuePriority::userInitiated};
};

}  // namespace vx
