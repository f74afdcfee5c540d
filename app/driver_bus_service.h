// The running driver on the session bus: org.velmora.Driver1 at
// /org/velmora/Driver1 (the interface is documented in
// org.velmora.Driver1.xml, installed under share/dbus-1/interfaces).
//
// Calls arrive on the window thread, like the window's own input, and go
// through the same operations as its buttons; the window repaints at once.
// What the window, the executor (a button's DPI up, the next slot) or a call
// changes is published as PropertiesChanged once the window thread sees it.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "app/app_context.h"
#include "app/app_slots.h"

namespace velmora {

class CVelmoraDlg;

class DriverBusService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.velmora.Driver1")
  Q_PROPERTY(uint CurrentSlot READ CurrentSlot)
  Q_PROPERTY(uint DpiLevel READ DpiLevel)
  Q_PROPERTY(QList<uint> DpiSteps READ DpiSteps)
  Q_PROPERTY(uint LedMode READ LedMode)
  Q_PROPERTY(bool Connected READ Connected)
  Q_PROPERTY(QString Version READ Version)
  Q_PROPERTY(uint EditedSlot READ EditedSlot)
  Q_PROPERTY(bool UnsavedChanges READ UnsavedChanges)
  Q_PROPERTY(bool OnScreenFeedback READ OnScreenFeedback WRITE SetOnScreenFeedback)
  Q_PROPERTY(bool AutoSwitch READ AutoSwitch WRITE SetAutoSwitch)
  Q_PROPERTY(uint BaseSlot READ BaseSlot)
  Q_PROPERTY(QString ActiveApplication READ ActiveApplication)

 public:
  // All outlive the service. Window thread.
  DriverBusService(AppContext& context, CVelmoraDlg& window, AppSlots& appSlots);
  ~DriverBusService() override;

  // Exports the object and takes the name on bus. False (and logged) when
  // there is no bus or another driver holds the name: the driver then runs
  // without remote control.
  bool Register(QDBusConnection bus);

  uint CurrentSlot() const;
  uint DpiLevel() const;
  QList<uint> DpiSteps() const;
  uint LedMode() const;
  bool Connected() const;
  QString Version() const;
  uint EditedSlot() const;
  bool UnsavedChanges() const;
  // Whether the short on-screen notices are shown; a write switches them
  // and stores the choice in the driver's settings file.
  bool OnScreenFeedback() const;
  void SetOnScreenFeedback(bool on);
  // Application slots: whether the slot follows the application in front
  // (writable, stored in the rules file), the slot chosen by hand, and the
  // application id in front.
  bool AutoSwitch() const;
  void SetAutoSwitch(bool on);
  uint BaseSlot() const;
  QString ActiveApplication() const;

 public slots:
  void SelectSlot(uint slot);
  void NextSlot();
  void Apply();
  void Export(const QString& path);
  void Import(const QString& path);
  void FactoryReset();
  void Show();
  void Hide();
  void Quit();
  QList<velmora::AppRuleEntry> GetRules();
  // Qualified: QtDBus finds the D-Bus type of a slot's argument by its
  // registered name.
  void SetRules(const QList<velmora::AppRuleEntry>& rules);
  void SetActiveApplication(const QString& appId, const QString& title, uint pid);

 private:
  QVariantMap Properties() const;
  // The properties that differ from the last ones published, as one signal.
  void PublishChanges();
  void SchedulePublish();
  // Replies with the error when called over the bus (and logs it).
  void Fail(const char* errorName, const QString& message);
  // False, with the NoMouse or FileError reply sent, when the call cannot go on.
  bool NeedMouse();
  bool CheckPath(const QString& path);

  AppContext& ctx_;
  CVelmoraDlg& window_;
  AppSlots& appSlots_;
  std::optional<QDBusConnection> bus_;
  bool ownsName_ = false;
  QVariantMap published_;
  bool publishPending_ = false;
};

}  // namespace velmora
