#include "app/Recorder/MicLevelMonitor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "app/Recorder/MicChannelSource.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/QueueTimer.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

// What the timer's thread and the main queue's tasks share with the monitor: whether it still
// exists (changed and read only on the main thread) and whether a reading already waits there.
struct MicLevelMonitor::Ticks {
  MicLevelMonitor* monitor = nullptr;
  std::atomic<bool> pending{false};
};

MicLevelMonitor::MicLevelMonitor(const Clock& clock, MainQueue& mainQueue, std::unique_ptr<MicChannelSource> source)
    : clock_(clock),
      mainQueue_(mainQueue),
      source_(std::move(source)),
      queue_(std::make_unique<SerialQueue>("com.vexmara.mic.level")),
      ticks_(std::make_shared<Ticks>()) {
  ticks_->monitor = this;
}

MicLevelMonitor::MicLevelMonitor(MainQueue& mainQueue)
    : MicLevelMonitor(hostClock(), mainQueue, makePulseMicChannelSource()) {}

MicLevelMonitor::~MicLevelMonitor() {
  timer_.reset();
  ticks_->monitor = nullptr;
  queue_->async([source = source_.get()] { source->stop(); });
  queue_.reset();  // runs what is queued, the teardown last
}

void MicLevelMonitor::start(std::optional<std::string> deviceID) {
  if (isRunning_ && deviceID == deviceID_) return;
  stop();
  deviceID_ = deviceID;
  isRunning_ = true;
  const std::uint64_t run = ++run_;
  // A start that finds no microphone leaves the monitor stopped, as if it had never begun, so
  // that the next start tries again.
  queue_->async([source = source_.get(), deviceID = std::move(deviceID), ticks = ticks_, &mainQueue = mainQueue_,
                 run] {
    if (source->start(deviceID)) return;
    mainQueue.async([ticks, run] {
      MicLevelMonitor* monitor = ticks->monitor;
      if (!monitor || monitor->run_ != run) return;
      monitor->timer_.reset();
      monitor->isRunning_ = false;
    });
  });
  startTimer();
}

void MicLevelMonitor::stop() {
  timer_.reset();
  setLevel(0);
  if (!isRunning_) return;
  isRunning_ = false;
  ++run_;
  queue_->async([source = source_.get()] { source->stop(); });
}

void MicLevelMonitor::startTimer() {
  // The timer's thread only hands the reading to the main queue, one at a time: readings that fall
  // due while one still waits there are merged into it.
  auto fire = [ticks = ticks_, &mainQueue = mainQueue_, run = run_] {
    if (ticks->pending.exchange(true)) return;
    mainQueue.async([ticks, run] {
      ticks->pending = false;
      MicLevelMonitor* monitor = ticks->monitor;
      if (monitor && monitor->isRunning_ && monitor->run_ == run) monitor->sample();
    });
  };
  timer_ = QueueTimer::repeating(*queue_, clock_, samplingPeriod, samplingPeriod, std::move(fire));
}

void MicLevelMonitor::sample() {
  const std::vector<double> powers = source_->averagePowers();
  if (powers.empty()) return;
  setLevel(nextLevel(level_, powers));
}

double MicLevelMonitor::nextLevel(double level, std::span<const double> powers) {
  double peak = -std::numeric_limits<double>::infinity();
  for (double power : powers) {
    if (!std::isnan(power)) peak = std::max(peak, power);
  }
  const double target = std::clamp((peak - floorDB) / -floorDB, 0.0, 1.0);
  const double next = target > level ? target : 0.2 * target + 0.8 * level;
  return std::round(next * steps) / steps;
}

void MicLevelMonitor::setLevel(double level) {
  if (level == level_) return;
  level_ = level;
  if (onLevelChanged_) onLevelChanged_(level_);
}

}  // namespace vx
