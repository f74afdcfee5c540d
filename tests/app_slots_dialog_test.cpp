// The "Application slots" dialog on the window's own AppSlots: what the user
// does in it reaches the rules file in one write, a rule it cannot store is
// named and nothing is written, the applications in front lately are
// offered, and a change made elsewhere shows unless the user is editing.
#include "app/app_slots_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "app/app_slots.h"
#include "tests/window_rig.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class AppSlotsDialogTest : public ::testing::Test, public testing::WindowRig {
 protected:
  void SetUp() override {
    Make();
    ASSERT_TRUE(window->Start());
    appSlots = std::make_unique<AppSlots>(*context, *window);
  }
  void TearDown() override {
    dialog.reset();
    appSlots.reset();
  }

  void Open() {
    dialog = std::make_unique<AppSlotsDialog>(*appSlots);
    dialog->show();
  }

  QString Kind(int row) const {
    return qobject_cast<QComboBox*>(dialog->table()->cellWidget(row, AppSlotsDialog::kColumnKind))
        ->currentData()
        .toString();
  }
  QSpinBox* Slot(int row) const {
    return qobject_cast<QSpinBox*>(dialog->table()->cellWidget(row, AppSlotsDialog::kColumnSlot));
  }
  void Type(const QString& text, int slot) {
    dialog->applicationBox()->setEditText(text);
    dialog->addSlotBox()->setValue(slot);
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
  }

  std::unique_ptr<AppSlots> appSlots;
  std::unique_ptr<AppSlotsDialog> dialog;
};

TEST_F(AppSlotsDialogTest, EditsMadeInTheDialogAreStoredInOrderInOneWrite) {
  bool invalid = false;
  ASSERT_EQ(appSlots->SetRules({{QStringLiteral("exe"), QStringLiteral("/usr/games/tux"), 4, true},
                                {QStringLiteral("title"), QStringLiteral("Spreadsheet"), 5, false}},
                               &invalid),
            QString());
  Open();
  QTableWidget* table = dialog->table();
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, AppSlotsDialog::kColumnText)->text(), QStringLiteral("/usr/games/tux"));
  EXPECT_EQ(Kind(0), QStringLiteral("exe"));
  EXPECT_EQ(Slot(0)->value(), 4);
  EXPECT_EQ(table->item(1, AppSlotsDialog::kColumnOn)->checkState(), Qt::Unchecked);
  EXPECT_EQ(Kind(1), QStringLiteral("title"));
  EXPECT_TRUE(dialog->autoSwitchBox()->isChecked());

  // Added at the end, moved to the top, the tux rule switched off and set
  // to slot 2, the title rule removed, the feature switched off.
  Type(QStringLiteral("SuperGame"), 3);
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->currentRow(), 2);
  dialog->MoveSelected(-1);
  dialog->MoveSelected(-1);
  table->item(1, AppSlotsDialog::kColumnOn)->setCheckState(Qt::Unchecked);
  Slot(1)->setValue(2);
  table->selectRow(2);
  dialog->RemoveSelected();
  dialog->autoSwitchBox()->setChecked(false);
  // Nothing is stored before Apply or OK.
  EXPECT_EQ(appSlots->Rules().size(), 2);

  ASSERT_TRUE(dialog->Save()) << dialog->errorLabel()->text().toStdString();
  const QList<AppRuleEntry> expected{{QStringLiteral("app"), QStringLiteral("SuperGame"), 3, true},
                                     {QStringLiteral("exe"), QStringLiteral("/usr/games/tux"), 2, false}};
  EXPECT_EQ(appSlots->Rules(), expected);
  EXPECT_FALSE(appSlots->autoSwitch());
  const std::string file = testing::ReadFile(context->paths.appSlotsFile);
  EXPECT_TRUE(file.ends_with("auto-switch off\non 3 app SuperGame\noff 2 exe /usr/games/tux\n")) << file;
}

TEST_F(AppSlotsDialogTest, ARuleWithoutAnApplicationIsNamedAndNothingIsStored) {
  Open();
  Type(QStringLiteral("calc"), 2);
  Type(QStringLiteral("editor"), 3);
  dialog->table()->item(1, AppSlotsDialog::kColumnText)->setText(QStringLiteral("   "));
  EXPECT_FALSE(dialog->Save());
  EXPECT_FALSE(dialog->errorLabel()->isHidden());
  EXPECT_TRUE(dialog->errorLabel()->text().contains(QLatin1String("2")))
      << dialog->errorLabel()->text().toStdString();
  EXPECT_EQ(dialog->table()->currentRow(), 1);
  EXPECT_TRUE(appSlots->Rules().isEmpty());
  EXPECT_FALSE(fs::exists(context->paths.appSlotsFile));
}

TEST_F(AppSlotsDialogTest, ADamagedRulesFileIsNamedAndNothingCanBeEditedInVain) {
  const std::string damaged = "velmora-app-slots 1\non 3 app supergame\non 7 app editor\n";
  testing::WriteFile(context->paths.appSlotsFile, damaged);
  appSlots = std::make_unique<AppSlots>(*context, *window);
  Open();
  EXPECT_FALSE(dialog->errorLabel()->isHidden());
  EXPECT_TRUE(dialog->errorLabel()->text().contains(QStringLiteral("app-slots.conf: line 3:")))
      << dialog->errorLabel()->text().toStdString();
  EXPECT_FALSE(dialog->table()->isEnabled());
  EXPECT_FALSE(dialog->addButton()->isEnabled());
  EXPECT_EQ(testing::ReadFile(context->paths.appSlotsFile), damaged);
}

TEST_F(AppSlotsDialogTest, OffersTheApplicationsInFrontLatelyAndShowsChangesMadeElsewhere) {
  Open();
  // No focus source runs here: the dialog says the rules switch nothing and
  // how a script can help.
  EXPECT_TRUE(dialog->sourceLabel()->text().contains(QLatin1String("SetActiveApplication")))
      << dialog->sourceLabel()->text().toStdString();

  for (const char* app : {"editor", "supergame", "editor"})
    appSlots->SetActiveApplication({app, {}, std::string(app) + " window", 4242});
  QComboBox* offered = dialog->applicationBox();
  ASSERT_TRUE(QTest::qWaitFor([&] { return offered->count() == 2; }));
  EXPECT_EQ(offered->itemText(0), QStringLiteral("editor"));  // the latest first, each once
  EXPECT_EQ(offered->itemText(1), QStringLiteral("supergame"));

  // Picked from the list: an application id rule.
  offered->setCurrentIndex(1);
  emit offered->activated(1);
  QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
  ASSERT_EQ(dialog->table()->rowCount(), 1);
  EXPECT_EQ(dialog->table()->item(0, AppSlotsDialog::kColumnText)->text(), QStringLiteral("supergame"));
  EXPECT_EQ(Kind(0), QStringLiteral("app"));
  ASSERT_TRUE(dialog->Save());

  // Another client's change shows while nothing is being edited here...
  bool invalid = false;
  ASSERT_EQ(appSlots->SetRules({{QStringLiteral("app"), QStringLiteral("steam"), 2, true}}, &invalid),
            QString());
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return dialog->table()->item(0, AppSlotsDialog::kColumnText)->text() == QStringLiteral("steam");
  }));
  // ...and does not overwrite the user's edit.
  Slot(0)->setValue(5);
  ASSERT_EQ(appSlots->SetRules({{QStringLiteral("app"), QStringLiteral("other"), 1, true}}, &invalid),
            QString());
  QTest::qWait(50);
  EXPECT_EQ(dialog->table()->item(0, AppSlotsDialog::kColumnText)->text(), QStringLiteral("steam"));
  EXPECT_EQ(Slot(0)->value(), 5);
}

TEST_F(AppSlotsDialogTest, TheTrayAndSystemMenusOpenTheDialog) {
  window->SetAppSlotsOpener([this] { appSlots->ShowDialog(window.get()); });
  for (QMenu* menu : {window->trayMenu().SubMenu(0), window->systemMenu()}) {
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == QCoreApplication::translate("velmora::Menus", "Application slots..."))
        item = action;
    ASSERT_NE(item, nullptr);
    // Not the last: Quit and About stay at the menus' ends.
    EXPECT_NE(menu->actions().back(), item);
    item->trigger();
    QWidget* shown = QApplication::activeModalWidget();
    auto* opened = window->findChild<AppSlotsDialog*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(shown, nullptr);  // modeless: the window stays usable
    opened->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<AppSlotsDialog*>(), nullptr);
  }
  // Gone with the feature.
  window->SetAppSlotsOpener({});
  for (QAction* action : window->systemMenu()->actions())
    EXPECT_NE(action->text(), QCoreApplication::translate("velmora::Menus", "Application slots..."));
}

}  // namespace
}  // namespace velmora
