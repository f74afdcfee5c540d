// Application slots in the running driver: the rules file, the focus source
// chosen for this desktop, and the switcher between them, whose switches
// run on the window thread through the window's own slot change.
//
// Window thread, except where said.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "app/app_context.h"
#include "app/app_rule_entry.h"
#include "config/app_rules.h"
#include "core/app_slot_switcher.h"
#include "platform/focus_source.h"

namespace velmora {

class CVelmoraDlg;

class AppSlots : public QObject {
  Q_OBJECT

 public:
  // Both outlive this object. Reads the rules file.
  AppSlots(AppContext& context, CVelmoraDlg& window);
  ~AppSlots() override;

  // Chooses the focus source and starts following the focus.
  void Start();

  // The focus source's mechanism, or "" when none works here.
  QString mechanism() const { return mechanism_; }

  QList<AppRuleEntry> Rules() const;
  // The empty text when stored and in effect; else why not, *invalid set
  // when a rule itself is wrong (rather than the file).
  QString SetRules(const QList<AppRuleEntry>& rules, bool* invalid);
  bool autoSwitch() const;
  QString SetAutoSwitch(bool on);
  // The slot chosen by hand, 0 before the first apply.
  uint baseSlot() const;
  // The application id of the window in front ("" for the desktop itself).
  QString activeApplication() const;

  // A report of a script or desktop without a source of its own. Any thread.
  void SetActiveApplication(const FocusedApplication& app);

 signals:
  // The application in front changed (emitted on the window thread).
  void activeChanged();

 private:
  QString Store(AppRuleSet set);

  AppContext& ctx_;
  CVelmoraDlg& window_;
  AppRules rules_;
  std::unique_ptr<AppSlotSwitcher> switcher_;
  // Last: it is destroyed first, so that no report reaches a switcher gone.
  std::unique_ptr<FocusSource> source_;
  QString mechanism_;
};

}  // namespace velmora
