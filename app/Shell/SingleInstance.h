#pragma once
// One Vexmara per user session: the first launch holds an flock lock in a folder of the user's own
// ($XDG_RUNTIME_DIR where set) and listens on a local socket beside it; a later launch hands its
// arguments to the first and ends (InstanceClaim, which the launcher uses before Qt loads).

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Shell/InstanceClaim.h"

class QSocketNotifier;

namespace vx {

class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  using Role = InstanceRole;

  static constexpr const char* kRefusedMessage = InstanceClaim::kRefusedMessage.data();

  // How long a later launch tries to reach the first (which may still be starting).
  static constexpr int kReachMilliseconds = static_cast<int>(InstanceClaim::kReachTime.count());

  // A connection that has not sent its whole line within this time is closed, and no more than
  // kMaxConnections are open at once, so that idle connections cannot take every descriptor.
  static constexpr int kMessageMilliseconds = 2000;
  static constexpr int kMaxConnections = 4;

  // $XDG_RUNTIME_DIR, else the private folder the agent socket lives in, else a folder of this
  // user's (mode 0700) in the temporary folder.
  static std::filesystem::path defaultFolder();

  // Whether `folder` is a folder (not a link) of this user's that no other user can write into.
  static bool isPrivateFolder(const std::filesystem::path& folder);

  // Takes the lock in `folder`, or hands `arguments` to the instance that has it.
  static Role claim(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                    std::unique_ptr<SingleInstance>& instance);
  // The same, first taking over the lock the launcher passed on, when it did.
  static Role claimOrInherit(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                             std::unique_ptr<SingleInstance>& instance);
  ~SingleInstance() override;

  // The arguments of every later launch, on the main thread.
  std::function<void(std::vector<std::string>)> onArguments;

  // The lines a later launch sends and the first reads: the arguments as one JSON array.
  static QByteArray encode(const std::vector<std::string>& arguments);
  static std::optional<std::vector<std::string>> decode(const QByteArray& line);

 private:
  // One later launch's connection, until its line has come or its time is up.
  struct Connection;

  SingleInstance(int lockFD, QString socketPath);
  void accept();
  void read(int fd);
  void drop(int fd);

  int lockFD_;
  QString socketPath_;
  int listenFD_ = -1;
  QSocketNotifier* listening_ = nullptr;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace vx
