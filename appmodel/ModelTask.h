#pragma once
// The handle of one piece of work the model runs (a start of a recording, an autosave, a job): it
// can be cancelled, and fields holding one compare by identity.

#include <memory>
#include <stop_token>

namespace vx {

class ModelTask {
 public:
  static std::shared_ptr<ModelTask> make() { return std::make_shared<ModelTask>(); }

  // Asks the work to stop; work that has begun a step it cannot stop finishes that step.
  void cancel() { stop_.request_stop(); }
  bool isCancelled() const { return stop_.stop_requested(); }
  std::stop_token stopToken() const { return stop_.get_token(); }

 private:
  std::stop_source stop_;
};

// Absent when null; equal only to itself.
using TaskHandle = std::shared_ptr<ModelTask>;

}  // namespace vx
