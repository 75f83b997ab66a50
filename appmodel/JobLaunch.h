#pragma once
// The one way a job of the model leaves the main thread and comes back: `work` runs on a job
// thread with the task's stop token, and its outcome goes to `finish` on the main thread, in turn
// with the progress deliveries queued before it, and only while the model exists.

#include <stop_token>
#include <utility>

#include "appmodel/JobThreads.h"
#include "appmodel/MainHandoff.h"

namespace vx {

template <class Work, class Finish>
void launchJob(JobThreads& threads, const MainHandoff& toMain, const TaskHandle& task, Work work,
               Finish finish) {
  threads.start(task,
                [toMain, work = std::move(work), finish = std::move(finish)](std::stop_token stop) mutable {
                  auto outcome = work(stop);
                  toMain([finish, outcome = std::move(outcome)]() mutable { finish(std::move(outcome)); });
                });
}

}  // namespace vx
