#pragma once
// The consent question as an alert: the client's name and the program that started it, "Allow"
// and "Don't Allow", the latter the default and Escape's answer, so a Return typed for another
// application never grants control of the screen. The application comes to the front for it.
// It is one of the application's own alerts: a sheet of the main window where one shows (waiting,
// as a notice does, until a sheet up there is closed, so that one alert or sheet is up at a time),
// else a box of its own without the window manager's frame.

#include <QPointer>
#include <functional>

#include "app/Agent/ConsentPrompter.h"

#include "app/DesignSystem/AlertBox.h"

namespace vx {

class ConsentAlert final : public ConsentPrompter {
 public:
  static constexpr const char* kAllow = "Allow";
  static constexpr const char* kDontAllow = "Don't Allow";
  static constexpr const char* kInformative =
      "It will be able to record your screen, edit your projects and export videos. Recordings it starts are "
      "labelled in the recorder bar. You can change this in Settings → MCP.";

  // Where a question goes: the window it is a sheet of, or null for a box of its own.
  explicit ConsentAlert(std::function<QWidget*()> window = {}) : window_(std::move(window)) {}
  ~ConsentAlert() override;
  void setWindow(std::function<QWidget*()> window) { window_ = std::move(window); }
  void ask(const ConsentQuestion& question, std::function<void(bool allowed)> answered) override;

  // The alert on screen, or null (tests and screenshots).
  AlertBox* box() const { return box_; }

  // Whether a question waits for a sheet of the window to close.
  bool waitsForSheet() const { return waitsForSheet_; }

  // The question in one line.
  static QString message(const ConsentQuestion& question);
  // The question as the alert's headline in `font`: on one line where it fits, else the whole name
  // (broken over as many lines as it needs, never cut) over the question, so that both always read.
  static QString headline(const ConsentQuestion& question, const QFont& font);
  static QString informative(const ConsentQuestion& question);

 private:
  std::function<QWidget*()> window_;
  QPointer<AlertBox> box_;
  bool waitsForSheet_ = false;
};

}  // namespace vx
