#include "app/app_slots.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <utility>

#include "app/app_slots_dialog.h"
#include "app/velmora_dlg.h"
#include "platform/focus_sources.h"
#include "platform/log.h"
#include "platform/platform_bindings.h"

namespace velmora {

namespace {

// The app_id Qt gives the driver's windows on Wayland: the desktop file's
// name, else the executable's base name (no organisation domain is set).
// wlroots' list reports windows without a pid: the driver's own are told by
// this.
std::string OwnWaylandAppId() {
  QString name = QGuiApplication::desktopFileName();
  if (name.endsWith(QLatin1String(".desktop"))) name.chop(8);
  if (name.isEmpty()) name = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
  return name.toStdString();
}

}  // namespace

AppSlots::AppSlots(AppContext& context, CVelmoraDlg& window)
    : ctx_(context), window_(window), rules_(context.paths.appSlotsFile, *context.platform.files) {
  RegisterAppRuleEntry();
  rules_.Load();
  lastSlotInEffect_ = slotInEffect();
  connect(&window_, &CVelmoraDlg::viewChanged, this, [this] {
    if (const uint slot = slotInEffect(); slot != lastSlotInEffect_) {
      lastSlotInEffect_ = slot;
      emit slotInEffectChanged();
    }
  });
  QPointer<CVelmoraDlg> target(&window_);
  switcher_ = std::make_unique<AppSlotSwitcher>(AppSlotSwitcher::Services{
      .rules = rules_,
      .executableOf = ProcessExecutable,
      .baseSlot = [this] { return ctx_.applier.recordedSlot(); },
      .slotInEffect = [this] { return ctx_.config.Snapshot().currentSlot; },
      .busy = [this] { return SlotSwitchMustWait(ctx_.flags); },
      // The switcher's thread only queues the switch: the window thread
      // applies slots, as for every other way of choosing one.
      .apply =
          [target](int32_t slot) {
            QMetaObject::invokeMethod(
                target,
                [target, slot] {
                  if (target) target->ApplySlotFollowingFocus(slot);
                },
                Qt::QueuedConnection);
          },
      .ownPid = static_cast<uint32_t>(QCoreApplication::applicationPid()),
      .ownAppId = OwnWaylandAppId(),
  });
}

AppSlots::~AppSlots() {
  // The dialog and the menu items work on this object.
  window_.SetAppSlotsOpener({});
  delete dialog_.data();
  // The source's thread reports into the switcher: it ends first.
  source_.reset();
  switcher_.reset();
}

void AppSlots::Start() {
  if (source_) return;
  window_.SetAppSlotsOpener([this] { ShowDialog(&window_); });
  source_ = WatchDesktopFocus(ctx_.paths.kwinScript.string(),
                              [this](const FocusedApplication& app) { SetActiveApplication(app); });
  mechanism_ = source_ ? QString::fromStdString(source_->mechanism()) : QString();
  setupCommand_ = source_ ? QString::fromStdString(source_->setupCommand()) : QString();
}

void AppSlots::SetActiveApplication(const FocusedApplication& app) {
  switcher_->OnFocus(app);
  // The driver's own windows are no application to add a rule for.
  const QString front = switcher_->IsOwn(app) ? QString() : QString::fromStdString(app.appId);
  QMetaObject::invokeMethod(
      this,
      [this, front] {
        if (!front.isEmpty()) {
          constexpr qsizetype kRecentKept = 12;
          recent_.removeAll(front);
          recent_.prepend(front);
          if (recent_.size() > kRecentKept) recent_.resize(kRecentKept);
        }
        emit activeChanged();
      },
      Qt::QueuedConnection);
}

QList<AppRuleEntry> AppSlots::Rules() const {
  QList<AppRuleEntry> entries;
  for (const AppRule& rule : rules_.Snapshot().rules) {
    entries << AppRuleEntry{QString::fromUtf8(AppRuleKindName(rule.kind).data(),
                                              static_cast<qsizetype>(AppRuleKindName(rule.kind).size())),
                            QString::fromStdString(rule.text), static_cast<uint>(rule.slot), rule.enabled};
  }
  return entries;
}

QString AppSlots::SetRules(const QList<AppRuleEntry>& entries, bool* invalid) {
  return SetRules(entries, autoSwitch(), invalid);
}

QString AppSlots::SetRules(const QList<AppRuleEntry>& entries, bool autoSwitch, bool* invalid) {
  *invalid = true;
  AppRuleSet set;
  set.autoSwitch = autoSwitch;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const AppRuleEntry& entry = entries[i];
    const std::optional<AppRule::Kind> kind = ParseAppRuleKind(entry.kind.toStdString());
    if (!kind) {
      return QStringLiteral("rule %1: \"%2\" is none of app, exe, title").arg(i + 1).arg(entry.kind);
    }
    // Slots past the int range would wrap: bounded before the cast.
    const int32_t slot = entry.slot > 5 ? 0 : static_cast<int32_t>(entry.slot);
    AppRule rule{*kind, entry.text.toStdString(), slot, entry.enabled};
    if (const std::string problem = AppRuleProblem(rule); !problem.empty()) {
      return QStringLiteral("rule %1: %2").arg(i + 1).arg(QString::fromStdString(problem));
    }
    set.rules.push_back(std::move(rule));
  }
  *invalid = false;
  return Store(std::move(set));
}

bool AppSlots::autoSwitch() const {
  return rules_.Snapshot().autoSwitch;
}

QString AppSlots::SetAutoSwitch(bool on) {
  AppRuleSet set = rules_.Snapshot();
  set.autoSwitch = on;
  return Store(std::move(set));
}

QString AppSlots::Store(AppRuleSet set) {
  const SaveResult saved = rules_.Set(std::move(set));
  if (!saved) return QString::fromStdString(saved.error());
  switcher_->Reevaluate();
  emit activeChanged();
  return {};
}

uint AppSlots::baseSlot() const {
  return static_cast<uint>(std::max(ctx_.applier.recordedSlot(), 0));
}

QString AppSlots::activeApplication() const {
  return QString::fromStdString(switcher_->active().appId);
}

uint AppSlots::slotInEffect() const {
  // Read in place: this runs at every repaint request.
  return static_cast<uint>(
      std::max(ctx_.config.Read([](const ConfigState& state) { return state.currentSlot; }), 0));
}

void AppSlots::ShowDialog(QWidget* parent) {
  if (!dialog_) {
    auto* dialog = new AppSlotsDialog(*this, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = dialog;
  }
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

}  // namespace velmora
