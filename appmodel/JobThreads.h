#pragma once
// The threads the model's long jobs run on: one thread a job, each bound to the job's task, so that
// cancelling the task stops the work it is doing. The model owns one of these; when it goes, every
// job still running is cancelled and waited for, so no job outlives the services it calls.

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "appmodel/ModelTask.h"

namespace vx {

class JobThreads {
 public:
  JobThreads() = default;
  ~JobThreads();
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;

  // Runs `body` on a thread of its own with the stop token of `task`. Main thread.
  void start(TaskHandle task, std::function<void(std::stop_token)> body);
  // Jobs whose body has not returned yet.
  std::size_t running() const;

 private:
  struct Job {
    TaskHandle task;
    std::shared_ptr<std::atomic<bool>> finished;
    std::jthread thread;
  };
  // Joins the threads whose body has returned.
  void reap();

  std::vector<Job> jobs_;
};

}  // namespace vx
