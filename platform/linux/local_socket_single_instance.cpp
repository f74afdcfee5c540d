#include "platform/linux/local_socket_single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/log.h"

namespace velmora {
namespace {

constexpr std::string_view kShowRequest = "show\n";
constexpr int kAnswerTimeoutMs = 1000;
// A peer that sends more than this without a line end is no later start.
constexpr std::size_t kLongestRequest = 64;

std::string ErrorText(int error) {
  return std::strerror(error);
}

// A socket's address. A path longer than an address holds (a deep scratch
// folder) is reached through the folder's descriptor in /proc, which is
// short; the descriptor stays open as long as the address is used.
class SocketAddress {
 public:
  explicit SocketAddress(const std::string& path) {
    std::string name = path;
    if (path.size() >= sizeof address_.sun_path) {
      const std::size_t slash = path.rfind('/');
      const std::string folder =
          slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
      folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (folder_ < 0) return;
      name = "/proc/self/fd/" + std::to_string(folder_) + "/" + path.substr(slash + 1);
    }
    if (name.size() >= sizeof address_.sun_path) return;
    address_.sun_family = AF_UNIX;
    std::memcpy(address_.sun_path, name.c_str(), name.size() + 1);
    valid_ = true;
  }
  ~SocketAddress() {
    if (folder_ >= 0) close(folder_);
  }
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;

  bool valid() const { return valid_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t size() const { return sizeof address_; }

 private:
  sockaddr_un address_{};
  int folder_ = -1;
  bool valid_ = false;
};

// Waits up to kAnswerTimeoutMs for fd to become ready for events.
bool WaitFor(int fd, short events) {
  pollfd ready{fd, events, 0};
  int result = 0;
  do {
    result = poll(&ready, 1, kAnswerTimeoutMs);
  } while (result < 0 && errno == EINTR);
  return result > 0 && (ready.revents & events) != 0;
}

}  // namespace

QString DefaultInstanceFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}

LocalSocketSingleInstance::LocalSocketSingleInstance(const QString& name, const QString& folder,
                                                     QObject* parent)
    : QObject(parent),
      socketPath_(QFile::encodeName(QDir(folder).filePath(name + QStringLiteral(".socket"))).toStdString()),
      lock_(std::make_unique<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")))) {
  // The lock is held for the whole run: it is never stale while we live.
  lock_->setStaleLockTime(0);
}

LocalSocketSingleInstance::~LocalSocketSingleInstance() {
  while (!peers_.empty()) ClosePeer(peers_.begin()->first);
  if (listener_ >= 0) {
    listenerNotifier_.reset();
    close(listener_);
    // Removed while the lock is still ours: the next start finds no socket
    // that nobody listens on.
    unlink(socketPath_.c_str());
  }
}

bool LocalSocketSingleInstance::Acquire(std::function<void()> onShowRequest, bool askToShow) {
  if (!lock_->tryLock(0)) {
    if (!askToShow) return false;
    std::string why;
    if (AskToShow(why)) return false;
    // A lock whose holder does not answer: a driver of another session
    // sharing this folder, or one that hangs. Ending without a word would
    // leave the user guessing.
    LogWarning(LogCategory::Ui, "another Velmora holds " + lock_->fileName().toStdString() +
                                    " but does not answer on " + socketPath_ + " (" + why +
                                    "); this start ends. If no Velmora runs, end the process that holds "
                                    "the lock or remove the file.");
    return false;
  }
  onShowRequest_ = std::move(onShowRequest);
  Listen();
  return true;
}

bool LocalSocketSingleInstance::AskToShow(std::string& why) const {
  const SocketAddress address(socketPath_);
  if (!address.valid()) {
    why = "the socket's path cannot be reached";
    return false;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    why = ErrorText(errno);
    return false;
  }
  bool connected = ::connect(fd, address.get(), address.size()) == 0;
  // A listener whose queue is full takes us once it accepts.
  if (!connected && errno == EAGAIN && WaitFor(fd, POLLOUT)) {
    int error = 0;
    socklen_t length = sizeof error;
    connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    errno = error;
  }
  bool sent = false;
  if (connected) {
    std::string_view rest = kShowRequest;
    while (!rest.empty()) {
      const ssize_t written = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (written > 0) {
        rest.remove_prefix(static_cast<std::size_t>(written));
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else if (written < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT)) {
        continue;
      } else {
        break;
      }
    }
    sent = rest.empty();
  }
  if (!sent) why = ErrorText(errno);
  close(fd);
  return sent;
}

void LocalSocketSingleInstance::Listen() {
  const SocketAddress address(socketPath_);
  const auto fail = [this](const std::string& why) {
    // Without the socket a later start cannot bring this window back; the
    // lock still keeps this the only driver.
    LogWarning(LogCategory::Ui, "cannot listen for later starts on " + socketPath_ + ": " + why);
  };
  if (!address.valid()) return fail("the socket's path cannot be reached");
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail(ErrorText(errno));
  // We hold the lock, so a socket left by a crashed run is ours to remove.
  unlink(socketPath_.c_str());
  // Only this user may connect, whatever the folder's own permissions.
  const mode_t mask = umask(0177);
  const bool bound = bind(fd, address.get(), address.size()) == 0;
  const int bindError = errno;
  umask(mask);
  if (!bound || listen(fd, SOMAXCONN) != 0) {
    const int error = bound ? errno : bindError;
    close(fd);
    if (bound) unlink(socketPath_.c_str());
    return fail(ErrorText(error));
  }
  listener_ = fd;
  listenerNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(listenerNotifier_.get(), &QSocketNotifier::activated, this,
          &LocalSocketSingleInstance::OnConnection);
}

void LocalSocketSingleInstance::OnConnection() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // none left (EAGAIN), or a peer that went away meanwhile
    }
    Peer& peer = peers_[fd];
    peer.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(peer.notifier.get(), &QSocketNotifier::activated, this, [this, fd] { OnPeerReadable(fd); });
  }
}

void LocalSocketSingleInstance::OnPeerReadable(int fd) {
  const auto found = peers_.find(fd);
  if (found == peers_.end()) return;
  std::string& received = found->second.received;
  char buffer[256];
  for (;;) {
    const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) break;
    if (count <= 0) return ClosePeer(fd);  // the peer is done (or failed)
    received.append(buffer, static_cast<std::size_t>(count));
    // Only the one request exists; anything else from a peer is ignored.
    for (std::size_t end; (end = received.find('\n')) != std::string::npos;) {
      const bool show = std::string_view(received).substr(0, end + 1) == kShowRequest;
      received.erase(0, end + 1);
      if (!show) continue;
      emit showRequested();
      if (onShowRequest_) onShowRequest_();
      // The callback may have ended this object's peer meanwhile.
      if (!peers_.contains(fd)) return;
    }
    if (received.size() > kLongestRequest) return ClosePeer(fd);
  }
}

void LocalSocketSingleInstance::ClosePeer(int fd) {
  const auto found = peers_.find(fd);
  if (found == peers_.end()) return;
  // The notifier goes before its descriptor.
  found->second.notifier.reset();
  peers_.erase(found);
  close(fd);
}

}  // namespace velmora
