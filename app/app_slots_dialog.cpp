/*
 * Shows the application rules in an editable table and hands them back to AppSlots to be stored.
 * The table itself is the working copy: Fill builds its rows from a list, EditedRules reads them
 * back, and adding, moving or removing a rule reads the list, changes it and fills the table anew.
 * edited_ ties the parts together: MarkEdited sets it, Load clears it, and while it is set a
 * change reported by AppSlots does not reload the table. Signals of the table and the switch are
 * blocked while code fills them, so filling is not taken for an edit.
 */
#include "app/app_slots_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/app_slots.h"
#include "app/core_texts.h"
#include "app/velmora_dlg.h"

namespace velmora {
namespace {

// How a rule matches, in the rules file's words and as the dialog says it.
struct KindName {
  // The word stored in AppRuleEntry::kind; KindBox keeps it as the item's data, so what is stored
  // does not depend on the language shown.
  const char* kind;
  // Only marked for translation here; KindBox translates it when a box is made, once a translator
  // can be in place.
  const char* text;
};
// The order is the order in the box, and the first entry is what KindBox falls back to.
constexpr KindName kKinds[] = {
    {"app", QT_TRANSLATE_NOOP("velmora::AppSlotsDialog", "Application id")},
    {"exe", QT_TRANSLATE_NOOP("velmora::AppSlotsDialog", "Program")},
    {"title", QT_TRANSLATE_NOOP("velmora::AppSlotsDialog", "Window title contains")},
};

// Selects the item whose data is kind. findData gives -1 for a word not in kKinds, and max turns
// that into 0, so an unknown kind shows as "Application id" and is read back by EditedRules as
// "app".
QComboBox* KindBox(const QString& kind, QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (const KindName& k : kKinds)
    box->addItem(QCoreApplication::translate("velmora::AppSlotsDialog", k.text), QString::fromLatin1(k.kind));
  box->setCurrentIndex(std::max(0, box->findData(kind)));
  return box;
}

// The range is set before the value, so the box clamps what it is given: a slot of 0 shows as 1, a
// slot of 9 as 5, and EditedRules then returns the clamped number.
QSpinBox* SlotBox(uint slot, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(1, 5);
  box->setValue(static_cast<int>(slot));
  return box;
}

// How the driver learns the window in front, as the user knows the desktop.
QString SourceName(const QString& mechanism) {
  // The mechanism is searched for a known part rather than compared whole, so further words around
  // that part do no harm. The tests run from top to bottom and the first hit wins; a mechanism
  // none of them knows is shown as it is.
  if (mechanism.contains(QLatin1String("KWin script")))
    return QCoreApplication::translate("velmora::AppSlotsDialog",
                                       "KDE Plasma's window manager (the driver's KWin script)");
  if (mechanism.contains(QLatin1String("GNOME Shell extension")))
    return QCoreApplication::translate("velmora::AppSlotsDialog", "GNOME Shell (the driver's extension)");
  if (mechanism.contains(QLatin1String("foreign-toplevel")))
    return QCoreApplication::translate("velmora::AppSlotsDialog",
                                       "the compositor's list of windows (wlroots)");
  if (mechanism.contains(QLatin1String("_NET_ACTIVE_WINDOW")))
    return QCoreApplication::translate("velmora::AppSlotsDialog", "the X server's active window");
  return mechanism;
}

}  // namespace

AppSlotsDialog::AppSlotsDialog(AppSlots& appSlots, QWidget* parent) : QDialog(parent), appSlots_(appSlots) {
  setWindowTitle(QCoreApplication::translate("velmora::AppSlotsDialog", "Application slots"));
  setWindowIcon(parent != nullptr ? parent->windowIcon() : QIcon());

  // The layout belongs to the dialog and the widgets are made with the dialog as parent, so Qt
  // deletes them with it and the plain member pointers need no cleanup.
  auto* layout = new QVBoxLayout(this);
  autoSwitch_ = new QCheckBox(
      QCoreApplication::translate("velmora::AppSlotsDialog", "Switch the slot by the application in front"),
      this);
  layout->addWidget(autoSwitch_);
  source_ = new QLabel(this);
  source_->setWordWrap(true);
  // Selectable because UpdateStatus may put a setup command here, which the user will want to copy
  // into a terminal.
  source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(source_);
  front_ = new QLabel(this);
  front_->setWordWrap(true);
  layout->addWidget(front_);

  auto* explanation =
      new QLabel(QCoreApplication::translate(
                     "velmora::AppSlotsDialog",
                     "The first rule that is on and matches the window in front chooses the slot. When none "
                     "does, the slot you chose yourself is in effect."),
                 this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);

  auto* rulesRow = new QHBoxLayout;
  table_ = new QTableWidget(0, kColumnCount, this);
  table_->setHorizontalHeaderLabels({QCoreApplication::translate("velmora::AppSlotsDialog", "On"),
                                     QCoreApplication::translate("velmora::AppSlotsDialog", "Application"),
                                     QCoreApplication::translate("velmora::AppSlotsDialog", "Matches by"),
                                     QCoreApplication::translate("velmora::AppSlotsDialog", "Slot")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One row at a time: moving and removing work on currentRow() alone.
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setSectionResizeMode(kColumnText, QHeaderView::Stretch);
  // These columns take just the width they need, which leaves the rest to the stretched
  // application column.
  for (const int column : {kColumnOn, kColumnKind, kColumnSlot})
    table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  rulesRow->addWidget(table_, 1);
  auto* moves = new QVBoxLayout;
  up_ = new QPushButton(QCoreApplication::translate("velmora::AppSlotsDialog", "Move up"), this);
  down_ = new QPushButton(QCoreApplication::translate("velmora::AppSlotsDialog", "Move down"), this);
  remove_ = new QPushButton(QCoreApplication::translate("velmora::AppSlotsDialog", "Remove"), this);
  for (QPushButton* button : {up_, down_, remove_}) moves->addWidget(button);
  moves->addStretch();
  rulesRow->addLayout(moves);
  layout->addLayout(rulesRow, 1);

  auto* addRow = new QHBoxLayout;
  addRow->addWidget(new QLabel(QCoreApplication::translate("velmora::AppSlotsDialog", "New rule:"), this));
  addText_ = new QComboBox(this);
  addText_->setEditable(true);
  // Without this the box would add typed text to its own list on Enter; the list is to hold only
  // what UpdateStatus puts there.
  addText_->setInsertPolicy(QComboBox::NoInsert);
  addText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  addText_->setToolTip(QCoreApplication::translate(
      "velmora::AppSlotsDialog",
      "An application in front lately, or type an application id, a program or a title"));
  addRow->addWidget(addText_, 1);
  addKind_ = KindBox(QStringLiteral("app"), this);
  addRow->addWidget(addKind_);
  addRow->addWidget(new QLabel(QCoreApplication::translate("velmora::AppSlotsDialog", "Slot"), this));
  addSlot_ = SlotBox(2, this);
  addRow->addWidget(addSlot_);
  add_ = new QPushButton(QCoreApplication::translate("velmora::AppSlotsDialog", "Add"), this);
  addRow->addWidget(add_);
  layout->addLayout(addRow);

  error_ = new QLabel(this);
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: #c01c28"));
  // Hidden until ShowError has something to say; a successful Save hides it again.
  error_->hide();
  layout->addWidget(error_);

  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
  apply_ = buttons->button(QDialogButtonBox::Apply);
  layout->addWidget(buttons);

  // OK closes the dialog only after Save succeeded. When it fails, the dialog stays open with the
  // edits and the error in view.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (Save()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Apply has no use for Save's result: the error label tells of a failure, and the dialog stays
  // open either way.
  connect(apply_, &QPushButton::clicked, this, &AppSlotsDialog::Save);
  connect(up_, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { MoveSelected(1); });
  connect(remove_, &QPushButton::clicked, this, &AppSlotsDialog::RemoveSelected);
  connect(add_, &QPushButton::clicked, this, &AppSlotsDialog::AddTyped);
  connect(addText_->lineEdit(), &QLineEdit::returnPressed, this, &AppSlotsDialog::AddTyped);
  // A name picked from the list is an application id.
  connect(addText_, &QComboBox::activated, this, [this] {
    // The index can still point at a list item while the text has been edited away from it, so
    // both are compared. Only an unchanged pick switches the kind back to "app"; text typed for a
    // program or a title keeps the kind chosen for it.
    if (addText_->currentIndex() >= 0 &&
        addText_->currentText() == addText_->itemText(addText_->currentIndex()))
      addKind_->setCurrentIndex(addKind_->findData(QStringLiteral("app")));
  });
  connect(addText_, &QComboBox::editTextChanged, this, &AppSlotsDialog::UpdateButtons);
  connect(autoSwitch_, &QCheckBox::toggled, this, &AppSlotsDialog::MarkEdited);
  // Covers the check mark and the text, which are table items. The kind and the slot are cell
  // widgets that itemChanged knows nothing of; Fill connects those for each row.
  connect(table_, &QTableWidget::itemChanged, this, &AppSlotsDialog::MarkEdited);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &AppSlotsDialog::UpdateButtons);
  // With the dialog as context object, Qt drops these connections when it is destroyed, so
  // AppSlots cannot call into a dialog that is gone.
  connect(&appSlots_, &AppSlots::slotInEffectChanged, this, &AppSlotsDialog::UpdateStatus);
  connect(&appSlots_, &AppSlots::activeChanged, this, [this] {
    UpdateStatus();
    // Changed elsewhere (D-Bus, the command line): shown, unless the user
    // is editing here, whose work is not overwritten.
    if (!edited_) Load();
  });

  // Comes after the widgets are made, since Load ends in UpdateButtons, which reads the table and
  // the entry box and sets the buttons.
  Load();
  UpdateStatus();
  // A file the driver could not read is never replaced by it: nothing here
  // could be stored, and the user learns why before editing in vain.
  if (const QString problem = appSlots_.rulesFileProblem(); !problem.isEmpty()) {
    ShowError(
        QCoreApplication::translate("velmora::AppSlotsDialog",
                                    "The rules file could not be read, so no rule is in effect. Mend or "
                                    "remove the file and start the driver again:\n%1")
            .arg(problem));
    // Disabling the table also stops UpdateButtons, which returns early for a disabled table;
    // otherwise the next status or text change could enable some of these buttons again.
    for (QWidget* part : std::initializer_list<QWidget*>{autoSwitch_, table_, addText_, addKind_, addSlot_,
                                                         add_, up_, down_, remove_, apply_})
      part->setEnabled(false);
  }
  resize(640, 440);
}

// Takes over what AppSlots holds and drops whatever the table held, so callers make sure that no
// edit is pending or that it has just been stored.
void AppSlotsDialog::Load() {
  // setChecked would otherwise emit toggled and reach MarkEdited.
  const QSignalBlocker blocker(autoSwitch_);
  autoSwitch_->setChecked(appSlots_.autoSwitch());
  // The current row is read before Fill empties the table, so a reload keeps the selection at the
  // same position as long as that row still exists.
  Fill(appSlots_.Rules(), table_->currentRow());
  edited_ = false;
  UpdateButtons();
}

// Rebuilds every row instead of patching some, so the items, the cell widgets and their
// connections cannot get out of step with the list. selectRow may be -1 or past the end, in which
// case no row is selected.
void AppSlotsDialog::Fill(const QList<AppRuleEntry>& rules, int selectRow) {
  const QSignalBlocker blocker(table_);
  // Going through zero rows drops the old items and cell widgets together with the old selection.
  table_->setRowCount(0);
  table_->setRowCount(static_cast<int>(rules.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const AppRuleEntry& rule = rules[row];
    auto* on = new QTableWidgetItem;
    // ItemIsEditable is left out, so a double click on the check mark's cell opens no text editor.
    on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    on->setCheckState(rule.enabled ? Qt::Checked : Qt::Unchecked);
    table_->setItem(row, kColumnOn, on);
    table_->setItem(row, kColumnText, new QTableWidgetItem(rule.text));
    QComboBox* kind = KindBox(rule.kind, table_);
    // Connected after KindBox has set its value: the blocker covers the table's signals, not those
    // of the boxes inside it. The slot box below follows the same order.
    connect(kind, &QComboBox::currentIndexChanged, this, &AppSlotsDialog::MarkEdited);
    table_->setCellWidget(row, kColumnKind, kind);
    QSpinBox* slot = SlotBox(rule.slot, table_);
    connect(slot, &QSpinBox::valueChanged, this, &AppSlotsDialog::MarkEdited);
    table_->setCellWidget(row, kColumnSlot, slot);
  }
  if (selectRow >= 0 && selectRow < table_->rowCount()) table_->selectRow(selectRow);
}

// Relies on Fill having given each row two items and two widgets of exactly these types, since
// nothing is checked for null here. Text is trimmed, so a rule of spaces alone comes out empty and
// Save rejects it.
QList<AppRuleEntry> AppSlotsDialog::EditedRules() const {
  QList<AppRuleEntry> rules;
  for (int row = 0; row < table_->rowCount(); ++row) {
    AppRuleEntry rule;
    rule.enabled = table_->item(row, kColumnOn)->checkState() == Qt::Checked;
    rule.text = table_->item(row, kColumnText)->text().trimmed();
    rule.kind = qobject_cast<QComboBox*>(table_->cellWidget(row, kColumnKind))->currentData().toString();
    rule.slot = static_cast<uint>(qobject_cast<QSpinBox*>(table_->cellWidget(row, kColumnSlot))->value());
    rules << rule;
  }
  return rules;
}

// Checks first and stores after: one rule without text stops the whole save, so the stored rules
// are never half of what the table shows.
bool AppSlotsDialog::Save() {
  const QList<AppRuleEntry> rules = EditedRules();
  for (qsizetype i = 0; i < rules.size(); ++i) {
    if (rules[i].text.isEmpty()) {
      table_->selectRow(static_cast<int>(i));
      // Rows count from 0 but people count from 1: row 0 is reported as rule 1.
      ShowError(QCoreApplication::translate("velmora::AppSlotsDialog",
                                            "Rule %1 names no application: type one, or remove the rule.")
                    .arg(i + 1));
      return false;
    }
  }
  bool invalid = false;
  const QString problem = appSlots_.SetRules(rules, autoSwitch_->isChecked(), &invalid);
  if (!problem.isEmpty()) {
    ShowError(QCoreApplication::translate("velmora::AppSlotsDialog", "The rules were not stored: %1")
                  .arg(TranslateCoreMessage(problem.toStdString())));
    return false;
  }
  error_->hide();
  // Shows the rules as AppSlots now holds them, and clears edited_, which disables Apply until the
  // next change.
  Load();
  return true;
}

// Builds the new rule at the end of the list, where it has the lowest precedence, and selects it
// so that "Move up" can be used at once. It is not stored until Save.
void AppSlotsDialog::AddTyped() {
  const QString text = addText_->currentText().trimmed();
  // The Add button is disabled for empty text, but Enter in the entry box gets here without it.
  if (text.isEmpty()) return;
  QList<AppRuleEntry> rules = EditedRules();
  rules << AppRuleEntry{addKind_->currentData().toString(), text, static_cast<uint>(addSlot_->value()), true};
  Fill(rules, static_cast<int>(rules.size() - 1));
  // Emptying the entry box emits editTextChanged, and through UpdateButtons that disables Add.
  addText_->setEditText({});
  MarkEdited();
}

// by is -1 for up and 1 for down. Row 2 moved by -1 swaps places with row 1, and row 1 is selected
// afterwards, so repeated clicks carry the same rule on. With no current row (-1), or at either
// end, nothing happens and nothing is marked as edited.
void AppSlotsDialog::MoveSelected(int by) {
  const int row = table_->currentRow();
  QList<AppRuleEntry> rules = EditedRules();
  if (row < 0 || row + by < 0 || row + by >= rules.size()) return;
  rules.swapItemsAt(row, row + by);
  Fill(rules, row + by);
  MarkEdited();
}

void AppSlotsDialog::RemoveSelected() {
  const int row = table_->currentRow();
  QList<AppRuleEntry> rules = EditedRules();
  if (row < 0 || row >= rules.size()) return;
  rules.removeAt(row);
  // Selects the rule that moved into the gap, or the new last one: removing row 2 of three gives
  // min(2, 1) = 1. Removing the only rule gives -1, which selects nothing.
  Fill(rules, std::min(row, static_cast<int>(rules.size()) - 1));
  MarkEdited();
}

void AppSlotsDialog::MarkEdited() {
  edited_ = true;
  UpdateButtons();
}

void AppSlotsDialog::UpdateButtons() {
  // Only the constructor disables the table, for an unreadable rules file, and the buttons must
  // then stay disabled as well.
  if (!table_->isEnabled()) return;
  const int row = table_->currentRow();
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row + 1 < table_->rowCount());
  remove_->setEnabled(row >= 0);
  add_->setEnabled(!addText_->currentText().trimmed().isEmpty());
  apply_->setEnabled(edited_);
}

// Run once at the start and again on either signal from AppSlots. It touches the labels and the
// list of recent applications but never the table, so it may run in the middle of an edit.
void AppSlotsDialog::UpdateStatus() {
  const QString mechanism = appSlots_.mechanism();
  const QStringList recent = appSlots_.recentApplications();
  if (mechanism.isEmpty()) {
    source_->setText(QCoreApplication::translate(
        "velmora::AppSlotsDialog",
        "Nothing on this desktop tells the driver which window is in front, so the rules "
        "switch nothing. A script can tell it over D-Bus (SetActiveApplication)."));
  } else if (!appSlots_.setupCommand().isEmpty() && recent.isEmpty()) {
    source_->setText(
        QCoreApplication::translate(
            "velmora::AppSlotsDialog",
            "The window in front is seen through %1, which does not run yet. Enable it with:\n%2")
            .arg(SourceName(mechanism), appSlots_.setupCommand()));
  } else {
    source_->setText(
        QCoreApplication::translate("velmora::AppSlotsDialog", "The window in front is seen through %1.")
            .arg(SourceName(mechanism)));
  }
  const QString front = appSlots_.activeApplication();
  const uint base = appSlots_.baseSlot();
  front_->setText(
      QCoreApplication::translate("velmora::AppSlotsDialog",
                                  "In front now: %1. Slot in effect: %2; when no rule matches: %3.")
          .arg(front.isEmpty() ? QCoreApplication::translate("velmora::AppSlotsDialog", "no application")
                               : front)
          .arg(appSlots_.slotInEffect())
          .arg(base > 0 ? QString::number(base) : QStringLiteral("-")));

  // The applications in front lately, the text being typed kept.
  const QString typed = addText_->currentText();
  // clear() and the calls after it change the text for a moment. Blocked, they do not reach
  // UpdateButtons, which need not run, since the text ends up as it was.
  const QSignalBlocker blocker(addText_);
  addText_->clear();
  addText_->addItems(recent);
  // Adding items to an empty box can make the first one current; -1 undoes that before the typed
  // text is put back.
  addText_->setCurrentIndex(-1);
  addText_->setEditText(typed);
}

void AppSlotsDialog::ShowError(const QString& text) {
  error_->setText(text);
  error_->show();
}

// The action belongs to menu and is deleted with it, along with the open it holds, so whatever
// open refers to has to stay valid as long as the menu can be used.
QAction* AddAppSlotsItem(QMenu& menu, QAction* before, std::function<void()> open) {
  auto* action = new QAction(QCoreApplication::translate("velmora::Menus", "Application slots..."), &menu);
  // No command id: the menus' own handlers pass it over.
  action->setData(0);
  menu.insertAction(before, action);
  QObject::connect(action, &QAction::triggered, &menu, [open = std::move(open)] { open(); });
  return action;
}

}  // namespace velmora
