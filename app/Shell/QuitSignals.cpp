#include "app/Shell/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace vx {

namespace {
// The write end for the handler, which may touch nothing else.
volatile sig_atomic_t signalWriteFD = -1;

extern "C" void writeSignal(int number) {
  const int fd = signalWriteFD;
  if (fd < 0) return;
  const auto byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

void handle(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(number, &action, nullptr);
}
}  // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signalWriteFD = pipe_[1];
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    if (onSignal_) onSignal_();
  });
  handle(SIGINT, writeSignal);
  handle(SIGTERM, writeSignal);
}

QuitSignals::~QuitSignals() {
  handle(SIGINT, SIG_DFL);
  handle(SIGTERM, SIG_DFL);
  signalWriteFD = -1;
  delete notifier_;
  if (pipe_[0] >= 0) ::close(pipe_[0]);
  if (pipe_[1] >= 0) ::close(pipe_[1]);
}

}  // namespace vx
