#include "app/Shell/SingleInstance.h"

#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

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
