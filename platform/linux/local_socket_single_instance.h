// SingleInstance with a lock file (Qt's QLockFile) and a local socket beside
// it: the first start takes the lock and listens on the socket; a later one
// writes its show request there. The socket is a plain Unix-domain socket
// watched by the event loop, so that the program needs no network library.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/single_instance.h"

namespace velmora {

class LocalSocketSingleInstance : public QObject, public SingleInstance {
  Q_OBJECT

 public:
  // name identifies the program ("CVelmoraApp"); folder holds the lock file
  // and the socket (the user's runtime folder in the product, a scratch
  // folder in tests), so that two users never meet.
  LocalSocketSingleInstance(const QString& name, const QString& folder, QObject* parent = nullptr);
  ~LocalSocketSingleInstance() override;

  bool Acquire(std::function<void()> onShowRequest = {}, bool askToShow = true) override;

 signals:
  // The first instance: a later start asked for the window (as the callback).
  void showRequested();

 private:
  struct Peer {
    std::unique_ptr<QSocketNotifier> notifier;
    std::string received;
  };

  // A later start: asks the holder of the lock for its window; false with
  // the reason in why when nobody answers.
  bool AskToShow(std::string& why) const;
  void Listen();
  void OnConnection();
  void OnPeerReadable(int fd);
  void ClosePeer(int fd);

  std::string socketPath_;
  std::unique_ptr<QLockFile> lock_;
  int listener_ = -1;
  std::unique_ptr<QSocketNotifier> listenerNotifier_;
  std::map<int, Peer> peers_;  // by descriptor
  std::function<void()> onShowRequest_;
};

// The per-user folder for the lock: the runtime folder where the session has
// one, else the temporary folder.
QString DefaultInstanceFolder();

}  // namespace velmora
