#include "mcp/Socket/UnixSocketServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "mcp/Socket/BufferPool.h"
#include "mcp/Socket/LineReader.h"
#include "mcp/Socket/SocketAddress.h"
#include "mcp/Socket/WriteAll.h"

namespace vx {
namespace {

// Errors of accept that leave the listening socket usable: a peer that gave up before it was
// accepted, or a passing shortage of descriptors or memory.
bool isPassing(int error) {
  return error == ECONNABORTED || error == EPROTO || error == EMFILE || error == ENFILE || error == ENOBUFS ||
         error == ENOMEM;
}
constexpr auto shortageRetry = std::chrono::milliseconds(100);
constexpr int replyBufferBytes = 4 << 20;

// The write side of one connection, shared with every reply function made for it; replies that
// outlive the connection find it closed rather than writing to a reused descriptor.
struct ConnectionWriter {
  std::mutex lock;
  int fd;
  bool open = true;
};

std::expected<void, SocketError> makePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(SocketError::system("mkdir", error.value()));
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return std::unexpected(SocketError::system("mkdir", errno));
  if ((status.st_mode & 07777) != UnixSocketServer::folderMode &&
      ::chmod(folder.c_str(), UnixSocketServer::folderMode) != 0) {
    return std::unexpected(SocketError::system("chmod", errno));
  }
  return {};
}

// Closes the descriptor unless released, so that a failed start leaves nothing open.
struct ScopedDescriptor {
  int fd;
  ~ScopedDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// Whether a server answers on the socket file: then it is in use, not left over from a crash. The
// probe does not wait: a server whose backlog is full (EAGAIN) is just as alive.
bool someoneListens(const sockaddr_un& address) {
  ScopedDescriptor probe{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
  if (probe.fd < 0) return false;
  int result;
  do {
    result = ::connect(probe.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno == EAGAIN;
}

}  // namespace

// The threads serving open connections; shared with them so that each can mark itself finished.
struct UnixSocketServer::Connections {
  explicit Connections(Handler handler) : handler(std::move(handler)) {}

  const Handler handler;
  // Reply lines are written into a kept buffer: a large result that cannot be sent from where it
  // stands (text with characters to escape) is not written into fresh memory each time. Shared
  // with the reply functions, which may outlive the server.
  const std::shared_ptr<BufferPool> replyLines = std::make_shared<BufferPool>(1);
  std::mutex lock;
  std::uint64_t nextId = 0;
  std::map<std::uint64_t, std::thread> threads;
  std::map<std::uint64_t, int> openDescriptors;
  std::vector<std::uint64_t> finished;

  void serve(std::uint64_t id, int fd, const PeerIdentity& peer) {
    const auto writer = std::make_shared<ConnectionWriter>();
    writer->fd = fd;
    Reply reply;
    // Asked under the writer's lock: once the connection is closed its descriptor may belong to
    // another file, and the caller has gone anyway.
    reply.hungUp = [writer] {
      const std::lock_guard hold(writer->lock);
      if (!writer->open) return true;
      pollfd peer{writer->fd, POLLRDHUP, 0};
      return ::poll(&peer, 1, 0) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    };
    reply.write = [writer, lines = replyLines](const BridgeReply& message) {
      // A screenshot's text is sent from where the result holds it; the rest of the line is
      // written into a kept buffer.
      std::string line = lines->take();
      std::vector<JSONValue::HeldText> held;
      if (message.appendLine(line, held)) {
        const std::lock_guard hold(writer->lock);
        if (writer->open) (void)writeAll(writer->fd, JSONValue::piecesOf(line, held));
      }
      lines->give(std::move(line));
    };
    LineReader reader(fd);
    for (;;) {
      const auto line = reader.next();
      if (!line || !*line) break;
      if (const auto request = BridgeRequest::fromLine(**line)) handler(*request, peer, reply);
    }
    {
      const std::lock_guard hold(writer->lock);
      writer->open = false;
    }
    const std::lock_guard hold(lock);
    openDescriptors.erase(id);
    ::close(fd);
    finished.push_back(id);
  }

  // Joins the threads that have ended; with `all`, first wakes the open connections and then joins
  // every thread.
  void reap(bool all) {
    std::vector<std::thread> ending;
    {
      const std::lock_guard hold(lock);
      if (all) {
        for (const auto& [id, fd] : openDescriptors) ::shutdown(fd, SHUT_RDWR);
        for (auto& [id, thread] : threads) ending.push_back(std::move(thread));
        threads.clear();
      } else {
        for (const auto id : finished) {
          ending.push_back(std::move(threads.at(id)));
          threads.erase(id);
        }
      }
      finished.clear();
    }
    for (auto& thread : ending) thread.join();
  }
};

UnixSocketServer::UnixSocketServer(std::filesystem::path path, Handler handler)
    : path_(std::move(path)), connections_(std::make_shared<Connections>(std::move(handler))) {}

UnixSocketServer::~UnixSocketServer() {
  if (isListening()) stop();
  connections_->reap(true);
}

std::expected<void, SocketError> UnixSocketServer::start() {
  if (isListening()) return {};
  if (auto folder = makePrivateFolder(path_.parent_path()); !folder) return folder;
  const auto address = SocketAddress::make(path_.native());
  if (!address) return std::unexpected(address.error());
  // Only a socket file that nobody answers on is replaced; a live one belongs to another instance.
  if (someoneListens(*address)) return std::unexpected(SocketError::alreadyListening());
  ::unlink(path_.c_str());

  ScopedDescriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (socket.fd < 0) return std::unexpected(SocketError::system("socket", errno));
  // The socket file is born 0600, never reachable by others even for a moment.
  const mode_t previousMask = ::umask(0777 & ~socketMode);
  const int bound = ::bind(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  const int bindError = errno;
  ::umask(previousMask);
  if (bound != 0) return std::unexpected(SocketError::system("bind", bindError));
  if (::chmod(path_.c_str(), socketMode) != 0) {
    const int error = errno;
    ::unlink(path_.c_str());
    return std::unexpected(SocketError::system("chmod", error));
  }
  if (::listen(socket.fd, backlog) != 0) {
    const int error = errno;
    ::unlink(path_.c_str());
    return std::unexpected(SocketError::system("listen", error));
  }
  fd_ = socket.release();
  acceptThread_ =
      std::jthread([this, listening = fd_](std::stop_token stopping) { acceptLoop(listening, stopping); });
  return {};
}

void UnixSocketServer::stop() {
  if (fd_ >= 0) {
    // Closing alone does not wake a pending accept on Linux; shutting the socket down does.
    acceptThread_.request_stop();
    ::shutdown(fd_, SHUT_RDWR);
    if (acceptThread_.joinable()) acceptThread_.join();
    ::close(fd_);
    fd_ = -1;
  }
  ::unlink(path_.c_str());
}

void UnixSocketServer::acceptLoop(int listening, std::stop_token stopping) {
  const uid_t user = ::getuid();
  while (!stopping.stop_requested()) {
    const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      if (isPassing(errno)) {
        std::this_thread::sleep_for(shortageRetry);
        continue;
      }
      return;
    }
    const auto peer = PeerIdentity::ofConnection(fd);
    if (!peer || peer->uid != user) {
      ::close(fd);
      continue;
    }
    // A screenshot-sized reply goes out in a few hand-offs to the bridge rather than hundreds of
    // the default 208 KiB; the system caps the size at its wmem_max, and a refusal changes nothing.
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &replyBufferBytes, sizeof replyBufferBytes);
    connections_->reap(false);
    const std::lock_guard hold(connections_->lock);
    const std::uint64_t id = connections_->nextId++;
    connections_->openDescriptors.emplace(id, fd);
    connections_->threads.emplace(id, std::thread([connections = connections_, id, fd, identity = *peer] {
                                    connections->serve(id, fd, identity);
                                  }));
  }
}

}  // namespace vx
