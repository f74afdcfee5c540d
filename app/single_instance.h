// One running driver per user. The first start takes a lock file and listens
// on a local socket; a later start finds the lock taken, asks the first one
// (through the socket) to show and restore its window, and ends silently.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace velmora {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // name identifies the program ("CVelmoraApp"); folder holds the lock file
  // (the user's runtime folder in the product, a scratch folder in tests).
  SingleInstance(const QString& name, const QString& folder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True for the first instance, which then keeps the lock and listens until
  // it is destroyed. False for a later one, after it has asked the first
  // instance to show its window (or found no answer, which changes nothing).
  bool Acquire();

 signals:
  // The first instance: a later start asked for the window.
  void showRequested();

 private:
  void OnConnection();

  QString serverName_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

// The per-user folder for the lock: the runtime folder where the session has
// one, else the temporary folder.
QString DefaultInstanceFolder();

}  // namespace velmora
