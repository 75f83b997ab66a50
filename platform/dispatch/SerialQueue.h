#pragma once
// A labelled serial work queue: one worker thread runs the queued tasks one at a time, in the order
// they were queued.

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vx {

// How urgent a queue's work is. Work that a person waits for keeps the process's priority; the
// lower kinds give their thread a higher nice value, so they yield to the rest.
enum class QueuePriority { userInteractive, userInitiated, utility, background };

class SerialQueue {
 public:
  explicit SerialQueue(std::string label, QueuePriority priority = QueuePriority::userInitiated);
  // Runs every task still queued (and those they queue), then ends the worker. A queue may be
  // destroyed from one of its own tasks (its owner released there): the worker then finishes the
  // queued tasks on its own and ends without being waited for.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  QueuePriority priority() const { return priority_; }

  void async(std::function<void()> task);
  // Runs `task` on the queue after everything queued before it and returns when it has run. Called
  // from a task of this queue it runs at once, since waiting for itself would never end.
  void sync(const std::function<void()>& task);
  // Whether the calling thread is this queue's worker.
  bool isCurrent() const;

 private:
  struct State;
  static void run(std::shared_ptr<State> state, QueuePriority priority);

  const std::string label_;
  const QueuePriority priority_;
  // Shared with the worker, which may outlive the queue object (see the destructor).
  std::shared_ptr<State> state_;
  std::thread worker_;
};

}  // namespace vx
