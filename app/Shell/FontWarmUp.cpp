#include "app/Shell/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>

namespace vx {

// Both readings are safe beside the main thread: fontconfig's current configuration is set once,
// atomically, and Qt's font database is behind its own lock, which the first text on the main
// thread waits for.
FontWarmUp::FontWarmUp() : thread_([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp() { wait(); }

void FontWarmUp::listQtFonts() {
  thread_ = std::thread([configuration = std::move(thread_)]() mutable {
    // Qt's list would read the configuration a second time while the first reading is under way.
    if (configuration.joinable()) configuration.join();
    (void)QFontDatabase::families();
  });
}

void FontWarmUp::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vx
