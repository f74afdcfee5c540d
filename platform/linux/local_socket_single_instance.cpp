#include "platform/linux/local_socket_single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform/log.h"

namespace velmora {
namespace {

constexpr char kShowRequest[] = "show\n";
constexpr int kConnectTimeoutMs = 1000;

}  // namespace

QString DefaultInstanceFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}

LocalSocketSingleInstance::LocalSocketSingleInstance(const QString& name, const QString& folder,
                                                     QObject* parent)
    : QObject(parent),
      // The socket name carries the folder's hash so that two users (two
      // runtime folders) never meet, even where local sockets share a
      // namespace.
      serverName_(name + QLatin1Char('-') + QString::number(qHash(QDir(folder).absolutePath()), 16)),
      lock_(std::make_unique<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")))) {
  // The lock is held for the whole run: it is never stale while we live.
  lock_->setStaleLockTime(0);
}

LocalSocketSingleInstance::~LocalSocketSingleInstance() = default;

bool LocalSocketSingleInstance::Acquire(std::function<void()> onShowRequest, bool askToShow) {
  if (!lock_->tryLock(0)) {
    if (!askToShow) return false;
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (socket.waitForConnected(kConnectTimeoutMs)) {
      socket.write(kShowRequest);
      socket.waitForBytesWritten(kConnectTimeoutMs);
      socket.disconnectFromServer();
      return false;
    }
    // A lock whose holder does not answer: a driver of another session
    // sharing this folder, or one that hangs. Ending without a word would
    // leave the user guessing.
    LogWarning(LogCategory::Ui, "another Velmora holds " + lock_->fileName().toStdString() +
                                    " but does not answer on " + serverName_.toStdString() + " (" +
                                    socket.errorString().toStdString() +
                                    "); this start ends. If no Velmora runs, end the process that holds "
                                    "the lock or remove the file.");
    return false;
  }
  onShowRequest_ = std::move(onShowRequest);
  // We hold the lock, so a socket left by a crashed run is ours to remove.
  QLocalServer::removeServer(serverName_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_.get(), &QLocalServer::newConnection, this, &LocalSocketSingleInstance::OnConnection);
  // Without the socket a later start cannot bring this window back; the
  // lock still keeps this the only driver.
  if (!server_->listen(serverName_)) {
    LogWarning(LogCategory::Ui, "cannot listen for later starts on " + serverName_.toStdString() + ": " +
                                    server_->errorString().toStdString());
  }
  return true;
}

void LocalSocketSingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // Only the one request exists; anything else from a peer is ignored.
      while (socket->canReadLine()) {
        if (socket->readLine() != kShowRequest) continue;
        emit showRequested();
        if (onShowRequest_) onShowRequest_();
      }
    });
  }
}

}  // namespace velmora
