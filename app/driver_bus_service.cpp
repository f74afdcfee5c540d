#include "app/driver_bus_service.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QMetaObject>
#include <QStringList>
#include <algorithm>

#include "app/driver_bus.h"
#include "app/feedback_notifier.h"
#include "app/velmora_dlg.h"
#include "config/config_store.h"
#include "platform/log.h"

namespace velmora {
namespace {

void LogUi(const QString& text) {
  LogInfo(LogCategory::Ui, text.toStdString());
}

}  // namespace

DriverBusService::DriverBusService(AppContext& context, CVelmoraDlg& window, AppSlots& appSlots)
    : ctx_(context), window_(window), appSlots_(appSlots) {
  connect(&window_, &CVelmoraDlg::viewChanged, this, &DriverBusService::SchedulePublish);
  connect(&appSlots_, &AppSlots::activeChanged, this, &DriverBusService::SchedulePublish);
  if (FeedbackNotifier* feedback = window_.feedback())
    connect(feedback, &FeedbackNotifier::enabledChanged, this, &DriverBusService::SchedulePublish);
}

DriverBusService::~DriverBusService() {
  if (!bus_) return;
  bus_->unregisterObject(QString::fromLatin1(bus::kObjectPath));
  // Releasing the name is a call the bus answers: it also makes sure that a
  // reply queued just before (Quit's) has gone out before the process ends.
  if (ownsName_) bus_->unregisterService(QString::fromLatin1(bus::kServiceName));
}

bool DriverBusService::Register(QDBusConnection bus) {
  if (!bus.isConnected()) {
    LogUi(QStringLiteral("no session bus (%1): the driver runs without D-Bus control")
              .arg(bus.lastError().message()));
    return false;
  }
  bus_ = bus;
  if (!bus.registerObject(QString::fromLatin1(bus::kObjectPath), this,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
    LogWarning(LogCategory::Ui, "cannot export " + std::string(bus::kObjectPath) + " on the session bus");
    return false;
  }
  published_ = Properties();
  // Without queueing: a second driver must not wait in line for the name and
  // take it over later.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
      QString::fromLatin1(bus::kServiceName), QDBusConnectionInterface::DontQueueService,
      QDBusConnectionInterface::DontAllowReplacement);
  ownsName_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
  if (!ownsName_) {
    LogWarning(LogCategory::Ui, std::string(bus::kServiceName) +
                                    " is owned by another program: the driver runs without D-Bus control");
    return false;
  }
  LogUi(QStringLiteral("controllable on the session bus as %1").arg(QString::fromLatin1(bus::kServiceName)));
  return true;
}

uint DriverBusService::CurrentSlot() const {
  return Properties().value(QStringLiteral("CurrentSlot")).toUInt();
}

uint DriverBusService::DpiLevel() const {
  return Properties().value(QStringLiteral("DpiLevel")).toUInt();
}

QList<uint> DriverBusService::DpiSteps() const {
  return Properties().value(QStringLiteral("DpiSteps")).value<QList<uint>>();
}

uint DriverBusService::LedMode() const {
  return Properties().value(QStringLiteral("LedMode")).toUInt();
}

bool DriverBusService::Connected() const {
  return ctx_.link.deviceFound();
}

QString DriverBusService::Version() const {
  return QStringLiteral(VELMORA_VERSION);
}

uint DriverBusService::EditedSlot() const {
  return Properties().value(QStringLiteral("EditedSlot")).toUInt();
}

bool DriverBusService::UnsavedChanges() const {
  return window_.UnsavedChanges();
}

bool DriverBusService::OnScreenFeedback() const {
  const FeedbackNotifier* feedback = window_.feedback();
  return feedback != nullptr && feedback->enabled();
}

void DriverBusService::SetOnScreenFeedback(bool on) {
  // A failed save is logged by the settings; the switch holds for this run.
  if (FeedbackNotifier* feedback = window_.feedback()) feedback->SetEnabled(on);
}

bool DriverBusService::AutoSwitch() const {
  return appSlots_.autoSwitch();
}

void DriverBusService::SetAutoSwitch(bool on) {
  if (const QString problem = appSlots_.SetAutoSwitch(on); !problem.isEmpty())
    Fail(bus::kErrorFileError, problem);
}

uint DriverBusService::BaseSlot() const {
  return appSlots_.baseSlot();
}

QString DriverBusService::ActiveApplication() const {
  return appSlots_.activeApplication();
}

QVariantMap DriverBusService::Properties() const {
  // One snapshot, so that the values published together belong together:
  // all of them what the mouse holds, the slot loaded for editing beside.
  const ConfigState state = ctx_.config.Snapshot();
  const AppliedState& mouse = state.applied;
  QList<uint> steps;
  for (const uint8_t step : mouse.stepsInMouse) steps << step;
  const int32_t slot = mouse.slotInMouse > 0 ? mouse.slotInMouse : state.currentSlot;
  return {{QStringLiteral("CurrentSlot"), static_cast<uint>(std::max(slot, 0))},
          {QStringLiteral("EditedSlot"), static_cast<uint>(std::max(state.currentSlot, 0))},
          {QStringLiteral("DpiLevel"), static_cast<uint>(LevelIndex(mouse.levelInMouse))},
          {QStringLiteral("DpiSteps"), QVariant::fromValue(steps)},
          {QStringLiteral("LedMode"), static_cast<uint>(mouse.ledInEffect)},
          {QStringLiteral("Connected"), ctx_.link.deviceFound()},
          {QStringLiteral("UnsavedChanges"), window_.UnsavedChanges()},
          {QStringLiteral("Version"), Version()},
          {QStringLiteral("OnScreenFeedback"), OnScreenFeedback()},
          {QStringLiteral("AutoSwitch"), AutoSwitch()},
          {QStringLiteral("BaseSlot"), BaseSlot()},
          {QStringLiteral("ActiveApplication"), ActiveApplication()}};
}

void DriverBusService::SchedulePublish() {
  // A burst of repaint requests (a pointer drag, an apply) gives one look at
  // the state, after the burst.
  if (publishPending_ || !ownsName_) return;
  publishPending_ = true;
  QMetaObject::invokeMethod(this, &DriverBusService::PublishChanges, Qt::QueuedConnection);
}

void DriverBusService::PublishChanges() {
  publishPending_ = false;
  if (!bus_ || !ownsName_) return;
  const QVariantMap now = Properties();
  QVariantMap changed;
  for (auto it = now.cbegin(); it != now.cend(); ++it)
    if (published_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  published_ = now;
  if (changed.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(bus::kObjectPath),
                                                   QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  signal << QString::fromLatin1(bus::kInterface) << changed << QStringList();
  bus_->send(signal);
}

void DriverBusService::Fail(const char* errorName, const QString& message) {
  // The caller gets the message; the window's file operations have logged
  // their own failures already.
  LogDebug(LogCategory::Ui, "D-Bus request refused: " + message.toStdString());
  if (calledFromDBus()) sendErrorReply(QString::fromLatin1(errorName), message);
}

bool DriverBusService::NeedMouse() {
  // A call queued behind the close sequence must not reach the mouse after
  // its closing report.
  if (window_.ended()) {
    Fail(bus::kErrorNoMouse, QStringLiteral("the driver is closing"));
    return false;
  }
  if (ctx_.link.deviceFound()) return true;
  Fail(bus::kErrorNoMouse, QStringLiteral("the mouse is not connected"));
  return false;
}

bool DriverBusService::CheckPath(const QString& path) {
  // The driver's working folder is nobody's business: a relative name would
  // land somewhere the caller never meant.
  if (QDir::isAbsolutePath(path)) return true;
  Fail(bus::kErrorFileError, QStringLiteral("\"%1\" is not an absolute path").arg(path));
  return false;
}

void DriverBusService::SelectSlot(uint slot) {
  if (slot < 1 || slot > static_cast<uint>(kUserSlots)) {
    Fail(bus::kErrorInvalidSlot,
         QStringLiteral("there is no slot %1: the slots are 1 to %2").arg(slot).arg(kUserSlots));
    return;
  }
  if (!NeedMouse()) return;
  window_.SelectAndApplySlot(static_cast<int32_t>(slot));
}

void DriverBusService::NextSlot() {
  if (NeedMouse()) window_.NextSlotAndApply();
}

void DriverBusService::Apply() {
  if (NeedMouse()) window_.ApplyNow();
}

void DriverBusService::Export(const QString& path) {
  if (!CheckPath(path)) return;
  if (const QString problem = window_.ExportSettingsTo(path); !problem.isEmpty())
    Fail(bus::kErrorFileError, problem);
}

void DriverBusService::Import(const QString& path) {
  if (!CheckPath(path)) return;
  if (const QString problem = window_.ImportSettingsFrom(path); !problem.isEmpty())
    Fail(bus::kErrorFileError, problem);
}

void DriverBusService::FactoryReset() {
  if (NeedMouse()) window_.FactoryReset();
}

void DriverBusService::Show() {
  window_.ShowFromTray(false);
}

void DriverBusService::Hide() {
  window_.HideToTray();
}

void DriverBusService::Quit() {
  // The reply goes out first; the close sequence then runs from the event
  // loop, as for the tray menu's quit.
  window_.RequestClose();
}

QList<AppRuleEntry> DriverBusService::GetRules() {
  return appSlots_.Rules();
}

void DriverBusService::SetRules(const QList<AppRuleEntry>& rules) {
  bool invalid = false;
  if (const QString problem = appSlots_.SetRules(rules, &invalid); !problem.isEmpty())
    Fail(invalid ? bus::kErrorInvalidRule : bus::kErrorFileError, problem);
}

void DriverBusService::SetActiveApplication(const QString& appId, const QString& title, uint pid) {
  appSlots_.SetActiveApplication(
      {.appId = appId.toStdString(), .instanceName = {}, .title = title.toStdString(), .pid = pid});
}

}  // namespace velmora
