#include "appmodel/JobThreads.h"

#include <algorithm>
#include <utility>

namespace vx {

JobThreads::~JobThreads() {
  for (Job& job : jobs_) job.task->cancel();
  for (Job& job : jobs_) {
    if (job.thread.joinable()) job.thread.join();
  }
}

void JobThreads::start(TaskHandle task, std::function<void(std::stop_token)> body) {
  reap();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::stop_token stop = task->stopToken();
  std::jthread thread([body = std::move(body), stop, finished] {
    body(stop);
    finished->store(true);
  });
  jobs_.push_back(Job{std::move(task), std::move(finished), std::move(thread)});
}

std::size_t JobThreads::running() const {
  return static_cast<std::size_t>(
      std::count_if(jobs_.begin(), jobs_.end(), [](const Job& job) { return !job.finished->load(); }));
}

void JobThreads::reap() {
  std::erase_if(jobs_, [](Job& job) {
    if (!job.finished->load()) return false;
    job.thread.join();
    return true;
  });
}

}  // namespace vx
