#include "app/Shell/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

namespace vx {

namespace {
constexpr char kAcknowledgement = '\n';
// A line longer than this is no launch's arguments.
constexpr qsizetype kLineLimit = 1 << 20;

QString socketIn(const std::filesystem::path& folder) {
  return QString::fromStdString((folder / InstanceClaim::kSocketName).string());
}
}  // namespace

std::filesystem::path SingleInstance::defaultFolder() { return InstanceClaim::defaultFolder(); }

bool SingleInstance::isPrivateFolder(const std::filesystem::path& folder) {
  return InstanceClaim::isPrivateFolder(folder);
}

SingleInstance::Role SingleInstance::claim(const std::filesystem::path& folder,
                                           const std::vector<std::string>& arguments,
                                           std::unique_ptr<SingleInstance>& instance) {
  int lockFD = -1;
  const Role role = InstanceClaim::claim(folder, arguments, lockFD);
  if (role == Role::first) instance.reset(new SingleInstance(lockFD, socketIn(folder)));
  return role;
}

SingleInstance::Role SingleInstance::claimOrInherit(const std::filesystem::path& folder,
                                                    const std::vector<std::string>& arguments,
                                                    std::unique_ptr<SingleInstance>& instance) {
  if (const auto lockFD = InstanceClaim::inherited(folder)) {
    instance.reset(new SingleInstance(*lockFD, socketIn(folder)));
    return Role::first;
  }
  return claim(folder, arguments, instance);
}

struct SingleInstance::Connection {
  QSocketNotifier* readable = nullptr;
  QTimer* deadline = nullptr;
  QByteArray received;
};

SingleInstance::SingleInstance(int lockFD, QString socketPath) : lockFD_(lockFD), socketPath_(std::move(socketPath)) {
  const QByteArray path = QFile::encodeName(socketPath_);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) return;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()) + 1);
  // Holding the lock, a socket left at the path is a crashed instance's.
  ::unlink(path.constData());
  listenFD_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFD_ < 0) return;
  // Made with no permission for anyone else, before another user could connect.
  const mode_t before = ::umask(0077);
  const bool bound = ::bind(listenFD_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::umask(before);
  if (!bound || ::listen(listenFD_, SOMAXCONN) != 0) {
    ::close(listenFD_);
    listenFD_ = -1;
    return;
  }
  listening_ = new QSocketNotifier(listenFD_, QSocketNotifier::Read, this);
  connect(listening_, &QSocketNotifier::activated, this, [this] { accept(); });
}

SingleInstance::~SingleInstance() {
  while (!connections_.empty()) drop(connections_.begin()->first);
  if (listenFD_ >= 0) {
    delete listening_;
    ::close(listenFD_);
    ::unlink(QFile::encodeName(socketPath_).constData());
  }
  ::close(lockFD_);
}

void SingleInstance::accept() {
  for (;;) {
    const int fd = ::accept4(listenFD_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (static_cast<int>(connections_.size()) >= kMaxConnections) {
      // A later launch retries until the connections before it have ended or timed out.
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(connection->readable, &QSocketNotifier::activated, this, [this, fd] { read(fd); });
    connection->deadline = new QTimer(this);
    connection->deadline->setSingleShot(true);
    connect(connection->deadline, &QTimer::timeout, this, [this, fd] { drop(fd); });
    connection->deadline->start(kMessageMilliseconds);
    connections_[fd] = std::move(connection);
  }
}

void SingleInstance::read(int fd) {
  const auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  Connection& connection = *found->second;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
    if (n > 0) {
      connection.received.append(chunk, static_cast<qsizetype>(n));
      if (connection.received.contains('\n') || connection.received.size() > kLineLimit) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The other side went before its line was whole.
    drop(fd);
    return;
  }
  const qsizetype end = connection.received.indexOf('\n');
  if (end < 0 || end > kLineLimit) {
    drop(fd);
    return;
  }
  const auto arguments = decode(connection.received.left(end + 1));
  ::send(fd, &kAcknowledgement, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  drop(fd);
  if (arguments && onArguments) onArguments(*arguments);
}

void SingleInstance::drop(int fd) {
  const auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  // Deleted later: this may run inside the notifier's or the timer's own signal.
  found->second->readable->setEnabled(false);
  found->second->readable->deleteLater();
  found->second->deadline->stop();
  found->second->deadline->deleteLater();
  connections_.erase(found);
  ::close(fd);
}

QByteArray SingleInstance::encode(const std::vector<std::string>& arguments) {
  return QByteArray::fromStdString(InstanceClaim::encode(arguments));
}

std::optional<std::vector<std::string>> SingleInstance::decode(const QByteArray& line) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  std::vector<std::string> arguments;
  for (const QJsonValue& value : document.array()) {
    if (!value.isString()) return std::nullopt;
    arguments.push_back(value.toString().toStdString());
  }
  return arguments;
}

}  // namespace vx
