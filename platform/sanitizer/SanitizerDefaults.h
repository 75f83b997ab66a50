#pragma once
// libx265 keeps a few small buffers of every encoder it opens, and libx264 those of one that fails
// to open, until the process ends; fontconfig (under Pango) keeps its font configuration for the
// life of the process; libdbus (under Qt's X platform) keeps its connection's buffers until the
// process ends too; Mesa's software rasteriser now and then still holds allocations of its own
// (none of ours on their stacks) when a process that drew on several render lanes ends. The leak
// checker of the sanitizer build is told so. Include from exactly one file of a program: each test
// program has one, and the sanitizer build of the application compiles app/SanitizedBuild.cpp, so
// that the application the tests launch is checked as they are.
//
// That rasteriser also asks for a great many small blocks aligned to a page while it draws. The
// address checker counts a freed block in its quarantine by the size asked for (192 bytes) while
// the block holds two pages, so its default quarantine of 256 MB held some 12 GB after one drawing
// test (the background renderer's, beside the preview's lanes): a smaller one keeps a test program
// within a CI machine's memory, and still catches a use of what was freed lately.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

#include <dirent.h>
#include <time.h>

#include <cstdlib>

namespace vx::sanitizer_exit {

// A thread that Qt's exit has just waited for (its D-Bus thread, as its global goes) has said it
// finished but may still be freeing its thread-local storage while the leak checker runs at exit:
// the checker then either crashes reading that storage ("Tracer caught signal 11") or misses the
// last reference to what the storage held and reports it as leaked (Qt's data of that thread). So
// the program's end first waits, up to a second, until its number of threads has held for 30 ms.
inline int threadCount() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(tasks);
  return count;
}

inline void waitForEndingThreads() {
  constexpr timespec tick{0, 10'000'000};
  int last = threadCount();
  for (int ticks = 0, steady = 0; ticks < 100 && steady < 3; ++ticks) {
    ::nanosleep(&tick, nullptr);
    const int now = threadCount();
    steady = now == last ? steady + 1 : 0;
    last = now;
  }
}

// Registered before main, so it runs after the exit handlers of every global made later (Qt's
// lazily made ones among them) and before the leak checker's, which its runtime registered first.
inline const bool waitsAtExit = std::atexit(waitForEndingThreads) == 0;

}  // namespace vx::sanitizer_exit

// Qt's X platform keeps the scroll data of each XInput pointer device with its connection; the
// application ending on a busy machine had them reported as lost at its exit (allocated in
// QXcbConnection::xi2SetupSlavePointerDevice, nothing of ours on the stack; seen under GNOME's
// XWayland in a loaded two-core test run).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265.so\nleak:libx264.so\nleak:libfontconfig.so\nleak:libdbus-1.so\nleak:swrast_dri.so\n"
         "leak:QXcbConnection::xi2SetupSlavePointerDevice\n";
}
