#pragma once
// What the model has to tell the person: the error message with the cause behind it, and notices
// (titled messages shown as alerts). Every operation that fails writes here; the application's
// alerts show it. Main thread only; the model holds the one instance.

#include <optional>
#include <string>

#include "appmodel/Notice.h"
#include "appmodel/Observable.h"

namespace vx {

class Messages {
 public:
  Messages() {
    errorMessage.setAssignmentHook([this](const auto&) {
      if (errorDetail.get()) errorDetail.setChanged(std::nullopt);
    });
  }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  Observable<std::optional<std::string>> errorMessage;
  // The cause behind `errorMessage` where the message is a general sentence (a face analysis that
  // failed says only that no face was found); every new message clears it.
  Observable<std::optional<std::string>> errorDetail;
  Observable<std::optional<Notice>> notice;
};

}  // namespace vx
