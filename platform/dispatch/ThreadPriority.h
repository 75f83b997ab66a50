#pragma once
// The calling thread's scheduling priority, for work that should yield the processor to what a
// person waits for. On Linux the nice value belongs to the thread, and a thread starts with the
// nice value of the thread that made it: lowering a job's thread before it makes its own threads
// lowers all of them and nothing else.

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace vx::ThreadPriority {

// The nice steps of work nobody watches as it runs, such as an export beside the editor.
inline constexpr int kBackgroundSteps = 10;

// Raises the calling thread's nice value by `steps`, up to the lowest priority there is. Never
// raises a priority; a refusal (a sandbox that forbids it) leaves the thread as it was.
void lowerCallingThread(int steps);

// The calling thread's nice value.
int callingThreadNice();

// Runs `work` at the background priority on a thread of its own and returns what it returns, for
// background work asked for on a thread that must keep its priority afterwards. Without a thread
// to spare the work runs on the calling thread, at its priority. What `work` throws is thrown again
// on the calling thread.
template <class Work>
std::invoke_result_t<Work&> runInBackground(Work&& work) {
  std::optional<std::invoke_result_t<Work&>> result;
  std::exception_ptr thrown;
  try {
    std::jthread([&] {
      lowerCallingThread(kBackgroundSteps);
      try {
        result.emplace(work());
      } catch (...) {
        thrown = std::current_exception();
      }
    }).join();
  } catch (const std::system_error&) {
    return work();
  }
  if (thrown) std::rethrow_exception(thrown);
  return std::move(*result);
}

}  // namespace vx::ThreadPriority
