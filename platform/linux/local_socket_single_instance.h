// SingleInstance with a lock file and a local socket (Qt's QLockFile and
// QLocalServer): the first start takes the lock and listens on the socket; a
// later one writes its show request there.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/single_instance.h"

namespace velmora {

class LocalSocketSingleInstance : public QObject, public SingleInstance {
  Q_OBJECT

 public:
  // name identifies the program ("CVelmoraApp"); folder holds the lock file
  // (the user's runtime folder in the product, a scratch folder in tests).
  LocalSocketSingleInstance(const QString& name, const QString& folder, QObject* parent = nullptr);
  ~LocalSocketSingleInstance() override;

  bool Acquire(std::function<void()> onShowRequest = {}, bool askToShow = true) override;

 signals:
  // The first instance: a later start asked for the window (as the callback).
  void showRequested();

 private:
  void OnConnection();

  QString serverName_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onShowRequest_;
};

// The per-user folder for the lock: the runtime folder where the session has
// one, else the temporary folder.
QString DefaultInstanceFolder();

}  // namespace velmora
