#pragma once
// Who holds a turn (of the application's project calls, or of one session's changes), for the calls
// waiting behind it: the tool and the last progress it reported, and the sentence that tells a
// waiting call what it waits for.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace vx {

class TurnHolder {
 public:
  void take(std::string_view tool);
  void clear();
  void reported(std::string_view message);
  // "Waiting for export to finish first (Exporting 42%); 3 s so far."
  std::string waitingMessage(std::int64_t seconds) const;

 private:
  mutable std::mutex mutex_;
  std::string tool_;
  std::string message_;
};

}  // namespace vx
