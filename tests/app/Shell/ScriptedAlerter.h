#pragma once
// An alerter that answers from a script: each alert shown is kept, and answered at once with the
// next scripted answer (Escape when the script has run out).

#include <deque>
#include <vector>

#include "app/DesignSystem/Alerter.h"

namespace vx::testing {

class ScriptedAlerter final : public Alerter {
 public:
  struct Shown {
    Alert alert;
    QWidget* window = nullptr;
  };

  void answer(int button) { answers_.push_back(button); }
  // The answer of the alert's button titled `title`.
  void answer(const char* title) { titles_.push_back(QString::fromUtf8(title)); }

  void show(const Alert& alert, QWidget* window, std::function<void(int)> done) override {
    shown.push_back({alert, window});
    int index = alert.escapeAnswer();
    if (!titles_.empty()) {
      const QString title = titles_.front();
      titles_.pop_front();
      for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        if (alert.buttons[i] == title) index = static_cast<int>(i);
      }
    } else if (!answers_.empty()) {
      index = answers_.front();
      answers_.pop_front();
    }
    done(index);
  }

  std::vector<Shown> shown;

 private:
  std::deque<int> answers_;
  std::deque<QString> titles_;
};

}  // namespace vx::testing
