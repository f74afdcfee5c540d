// Application slots in the running driver: the rules file, the focus source
// chosen for this desktop, and the switcher between them, whose switches
// run on the window thread through the window's own slot change.
//
// Window thread, except where said.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>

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

  // The command that makes the source work when it sees nothing yet (the
  // GNOME Shell extension not enabled); "" when none is needed.
  QString setupCommand() const { return setupCommand_; }

  // Why the rules file could not be read at start ("" when it was): no
  // rules are in effect and the file is never replaced by this run.
  QString rulesFileProblem() const { return QString::fromStdString(rules_.problem()); }

  QList<AppRuleEntry> Rules() const;
  // The empty text when stored and in effect; else why not, *invalid set
  // when a rule itself is wrong (rather than the file).
  QString SetRules(const QList<AppRuleEntry>& rules, bool* invalid);
  // The rules and the feature's switch at once, in one write of the file.
  QString SetRules(const QList<AppRuleEntry>& rules, bool autoSwitch, bool* invalid);
  bool autoSwitch() const;
  QString SetAutoSwitch(bool on);
  // The slot chosen by hand, 0 before the first apply.
  uint baseSlot() const;
  // The application id of the window in front ("" for the desktop itself).
  QString activeApplication() const;
  // The slot the mouse has now.
  uint slotInEffect() const;
  // The applications in front lately, the latest first, each once (the
  // driver's own windows left out): what the rules dialog offers to add.
  QStringList recentApplications() const { return recent_; }

  // Opens the rules dialog (or raises the one open) beside parent.
  void ShowDialog(QWidget* parent);

  // A report of a script or desktop without a source of its own. Any thread.
  void SetActiveApplication(const FocusedApplication& app);

 signals:
  // The application in front changed, or the rules (emitted on the window
  // thread).
  void activeChanged();
  // The slot the mouse has changed (a switch, a choice by hand).
  void slotInEffectChanged();

 private:
  QString Store(AppRuleSet set);

  AppContext& ctx_;
  CVelmoraDlg& window_;
  AppRules rules_;
  std::unique_ptr<AppSlotSwitcher> switcher_;
  // Last: it is destroyed first, so that no report reaches a switcher gone.
  std::unique_ptr<FocusSource> source_;
  QString mechanism_;
  QString setupCommand_;
  QStringList recent_;
  uint lastSlotInEffect_ = 0;
  QPointer<QWidget> dialog_;
};

}  // namespace velmora
