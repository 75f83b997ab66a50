#pragma once
// The recorder bar's microphone meter: one number in 0…1, in steps of 1/34, that rises at once
// with the chosen microphone's loudest channel and falls smoothly. The recording runs on the
// meter's own queue ("com.vexmara.mic.level"); the level is read on the main queue every 50 ms.
// Everything here is called on the main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vx {

class Clock;
class MainQueue;
class MicChannelSource;
class QueueTimer;
class SerialQueue;

class MicLevelMonitor {
 public:
  static constexpr std::chrono::milliseconds samplingPeriod{50};
  // The scale: this many dB or quieter shows 0, 0 dB shows 1.
  static constexpr double floorDB = -50.0;
  static constexpr int steps = 34;

  // `clock` and `mainQueue` must outlive the monitor. Starts nothing.
  MicLevelMonitor(const Clock& clock, MainQueue& mainQueue, std::unique_ptr<MicChannelSource> source);
  // Over the sound server's microphones, on the host clock.
  explicit MicLevelMonitor(MainQueue& mainQueue);
  ~MicLevelMonitor();
  MicLevelMonitor(const MicLevelMonitor&) = delete;
  MicLevelMonitor& operator=(const MicLevelMonitor&) = delete;

  // Meters the microphone `deviceID`, or the default one when absent or gone. Asking again for
  // the one already metered changes nothing; another one switches over.
  void start(std::optional<std::string> deviceID);
  // Stops metering; the level shows 0.
  void stop();

  double level() const { return level_; }
  bool isRunning() const { return isRunning_; }
  // The device asked for by the last start; kept by stop.
  const std::optional<std::string>& deviceID() const { return deviceID_; }
  // Runs on the main thread each time the level changes, with the new level.
  void setOnLevelChanged(std::function<void(double)> handler) { onLevelChanged_ = std::move(handler); }

  // One reading: the timer calls it every sampling period while running.
  void sample();
  // The level that follows `level` given the channels' average powers in dB (not empty). A NaN
  // reading counts as silence.
  static double nextLevel(double level, std::span<const double> powers);

 private:
  struct Ticks;

  void setLevel(double level);
  void startTimer();

  const Clock& clock_;
  MainQueue& mainQueue_;
  // Used only on queue_ once the monitor is built; outlives queue_'s tasks (declared before it).
  std::unique_ptr<MicChannelSource> source_;
  std::unique_ptr<SerialQueue> queue_;
  std::shared_ptr<Ticks> ticks_;
  std::unique_ptr<QueueTimer> timer_;
  std::function<void(double)> onLevelChanged_;
  double level_ = 0;
  bool isRunning_ = false;
  std::optional<std::string> deviceID_;
  // Moves on every start and stop, so that readings and answers of an older run are let go.
  std::uint64_t run_ = 0;
};

}  // namespace vx
