#pragma once
// The system's fonts read on a thread of their own while the application starts, so that the first
// text drawn (the recorder bar's) does not wait for them: fontconfig's configuration and cache
// before Qt is up, then Qt's list of the fonts once the QApplication exists. Reading them took
// longer than the rest of the bar.

#include <thread>

namespace vx {

class FontWarmUp {
 public:
  // Starts reading fontconfig's configuration.
  FontWarmUp();
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // Reads Qt's list of the fonts as well, after fontconfig's part. Needs the QApplication, which
  // must outlive the reading (wait()).
  void listQtFonts();
  // Until everything started is read.
  void wait();

 private:
  std::thread thread_;
};

}  // namespace vx
