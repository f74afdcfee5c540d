// The "Application slots" dialog: the rules in order (what each matches, how,
// the slot, on or off), added from the applications in front lately or
// typed, reordered and removed; the feature's switch; the slot in effect
// when no rule matches; and how the driver sees the window in front, or why
// it cannot. Plain widgets in the desktop's own style: the skinned window
// has no room for a table.
//
// Window thread.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "app/app_rule_entry.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace velmora {

class AppSlots;

class AppSlotsDialog : public QDialog {
  Q_OBJECT

 public:
  // The table's columns.
  enum Column { kColumnOn, kColumnText, kColumnKind, kColumnSlot, kColumnCount };

  // appSlots outlives the dialog (it closes the dialog when it goes).
  AppSlotsDialog(AppSlots& appSlots, QWidget* parent = nullptr);

  // The rules as the table holds them now.
  QList<AppRuleEntry> EditedRules() const;

  // Stores the table and the switch; false (the reason shown in the dialog,
  // the rule selected) when they cannot be stored.
  bool Save();

  // For the tests: the widgets a user works with.
  QTableWidget* table() const { return table_; }
  QCheckBox* autoSwitchBox() const { return autoSwitch_; }
  QComboBox* applicationBox() const { return addText_; }
  QSpinBox* addSlotBox() const { return addSlot_; }
  QPushButton* addButton() const { return add_; }
  QLabel* sourceLabel() const { return source_; }
  QLabel* errorLabel() const { return error_; }

  void MoveSelected(int by);
  void RemoveSelected();

 private:
  void Load();
  void Fill(const QList<AppRuleEntry>& rules, int selectRow);
  void AddTyped();
  void UpdateStatus();
  void UpdateButtons();
  void MarkEdited();
  void ShowError(const QString& text);

  AppSlots& appSlots_;
  // Whether the table or the switch differ from what is stored: a change
  // made elsewhere (D-Bus, the command line) reloads them only while not.
  bool edited_ = false;
  QCheckBox* autoSwitch_ = nullptr;
  QLabel* source_ = nullptr;
  QLabel* front_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* remove_ = nullptr;
  QComboBox* addText_ = nullptr;
  QComboBox* addKind_ = nullptr;
  QSpinBox* addSlot_ = nullptr;
  QPushButton* add_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* apply_ = nullptr;
};

// The "Application slots..." item, inserted into menu before its item
// before (nullptr: at the end); open runs when it is chosen.
QAction* AddAppSlotsItem(QMenu& menu, QAction* before, std::function<void()> open);

}  // namespace velmora
