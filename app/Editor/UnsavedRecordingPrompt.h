#pragma once
// The question before leaving an unsaved recording (quitting, closing a main window, a new
// recording from the editor): keep it, delete it, or stay.

#include <QString>
#include <functional>

#include "app/DesignSystem/Alert.h"

class QWidget;

namespace vx {

class Alerter;
class AppModel;

namespace UnsavedRecordingPrompt {

enum class Choice { keep, discard, cancel };

// The question for the recording `name`, its name shown unchanged between typographic quotes.
Alert alert(const QString& name);
// The answer that the button `index` (or Escape, which gives "Cancel") stands for.
Choice choiceFor(int index);

// Asks through `alerter`, modal to `window` when one is given; `then` runs once with the answer.
void ask(Alerter& alerter, const QString& name, QWidget* window, std::function<void(Choice)> then);

// Runs `then` once leaving is settled: at once when no unsaved recording is open, else after the
// answer (and, for keep, after the move). When the user stays, or the move fails (its error in the
// model's message), `orCancel` runs instead, when one is given.
void guardLeaving(AppModel& model, Alerter& alerter, QWidget* window, std::function<void()> orCancel,
                  std::function<void()> then);

}  // namespace UnsavedRecordingPrompt
}  // namespace vx
