#include "app/Shell/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cstdlib>

#include "mcp/MCPSocketPath.h"

namespace vx {

namespace {
constexpr const char* kLockName = "vexmara.lock";
constexpr const char* kSocketName = "vexmara.socket";
constexpr char kAcknowledgement = '\n';
// A line longer than this is no launch's arguments.
constexpr qsizetype kLineLimit = 1 << 20;

bool sendTo(const QString& socketPath, const QByteArray& line, QDeadlineTimer deadline) {
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)))) {
      socket.write(line);
      socket.flush();
      // The first acknowledges once it has the arguments, so this launch ends only after them.
      while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState &&
             !deadline.hasExpired()) {
        socket.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
      }
      if (socket.bytesAvailable() > 0) return true;
    }
    QThread::msleep(50);
  }
  return false;
}
}  // namespace

std::filesystem::path SingleInstance::defaultFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') return runtime;
  // Never a folder other users can make first: the agent socket's, under the home folder.
  if (const auto socket = MCPSocketPath::defaultPath()) {
    std::error_code ignored;
    std::filesystem::create_directories(socket->parent_path(), ignored);
    return socket->parent_path();
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vexmara-" + std::to_string(::getuid()));
  // A folder already there is checked by claim like any other.
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

bool SingleInstance::isPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

SingleInstance::Role SingleInstance::claim(const std::filesystem::path& folder,
                                           const std::vector<std::string>& arguments,
                                           std::unique_ptr<SingleInstance>& instance) {
  if (!isPrivateFolder(folder)) return Role::refused;
  const QString socketPath = QString::fromStdString((folder / kSocketName).string());
  // Close-on-exec: a relaunch's waiting shell must not keep the lock of the process it replaces.
  const int fd = ::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    instance.reset(new SingleInstance(fd, socketPath));
    return Role::first;
  }
  if (fd >= 0) ::close(fd);
  return sendTo(socketPath, encode(arguments), QDeadlineTimer(kReachMilliseconds)) ? Role::handedOff
                                                                                   : Role::unreachable;
}

SingleInstance::SingleInstance(int lockFD, QString socketPath)
    : lockFD_(lockFD), socketPath_(std::move(socketPath)), server_(new QLocalServer(this)) {
  // Holding the lock, a socket left at the path is a crashed instance's.
  QLocalServer::removeServer(socketPath_);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->listen(socketPath_);
  connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
}

SingleInstance::~SingleInstance() {
  server_->close();
  QLocalServer::removeServer(socketPath_);
  ::close(lockFD_);
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (openConnections_ >= kMaxConnections) {
      // A later launch retries until the connections before it have ended or timed out.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++openConnections_;
    connect(socket, &QObject::destroyed, this, [this] { --openConnections_; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    deadline->start(kMessageMilliseconds);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, deadline] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLineLimit) socket->abort();
        return;
      }
      deadline->stop();
      const auto arguments = decode(socket->readLine(kLineLimit));
      socket->write(QByteArray(1, kAcknowledgement));
      socket->flush();
      socket->disconnectFromServer();
      if (arguments && onArguments) onArguments(*arguments);
    });
  }
}

QByteArray SingleInstance::encode(const std::vector<std::string>& arguments) {
  QJsonArray array;
  for (const std::string& argument : arguments) array.append(QString::fromStdString(argument));
  return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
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
