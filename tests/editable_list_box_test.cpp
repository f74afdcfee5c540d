/*
 * Drives the list's in-place editor with real key, focus, scroll and resize events in a shown
 * window, and checks what each way of ending an edit leaves behind. The fixture selects row 1 of
 * three lines, and a test opens the editor there by sending the list character 1. The edit then
 * ends through Return, Escape, loss of focus, scrolling or resizing. Afterwards the tests look at
 * the line's text, at whether the editor is gone, and at how often editEnded was emitted.
 */
#include "app/editable_list_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace velmora {
namespace {

class EditableListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    list = new CEditableListBox(&window);
    other = new QLineEdit(&window);
    layout->addWidget(list);
    layout->addWidget(other);
    for (const char* line : {"[↓]A", "    30ms", "[↑]A"}) list->addItem(QString::fromUtf8(line));
    window.resize(300, 300);
    window.show();
    window.activateWindow();
    // Only a widget in the active window can hold the keyboard focus, so the focus checks and the
    // focus-loss test depend on this wait succeeding first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    list->setCurrentRow(1);
  }

  // Opens the editor on line 1 the way the context menu does.
  CEditHelper* OpenOnWaitLine() {
    // The editor opens on whichever row is current, not on a fixed one; with no current row the
    // result is null, so callers assert it before use.
    list->SendCharacter(1);
    return list->editor();
  }
  QString Line(int row) const { return list->item(row)->text(); }

  // Parent of both widgets below, which it deletes with itself; the raw pointers own nothing.
  QWidget window;
  CEditableListBox* list = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(EditableListBoxTest, CharacterOneOpensAnEditorOverTheSelectedLine) {
  EXPECT_EQ(list->editIndex(), -1);
  CEditHelper* editor = OpenOnWaitLine();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(list->editIndex(), 1);
  EXPECT_EQ(list->lastChar(), 0);
  EXPECT_EQ(editor->text(), "    30ms");
  // The whole text starts selected, so typing replaces it: "250" typed over "    30ms" gives
  // "250", not the two joined.
  EXPECT_EQ(editor->selectedText(), "    30ms");
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_TRUE(editor->isVisible());
  const QRect line = list->visualItemRect(list->item(1));
  EXPECT_EQ(editor->geometry(), line.adjusted(0, -2, 0, 2));
}

// Both events carry Key_A; the character in their text makes the difference, not the key.
TEST_F(EditableListBoxTest, OtherCharactersDoNotOpenIt) {
  QTest::keyClick(list, Qt::Key_A);
  EXPECT_EQ(list->editor(), nullptr);
  EXPECT_EQ(list->lastChar(), 'a');
  // Ctrl+A types the character code 1, as X and Windows report it.
  QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
  QApplication::sendEvent(list, &ctrlA);
  EXPECT_NE(list->editor(), nullptr);
}

TEST_F(EditableListBoxTest, ReturnKeepsTheTypedTextAndTellsTheParent) {
  QSignalSpy ended(list, &CEditableListBox::editEnded);
  CEditHelper* editor = OpenOnWaitLine();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "250");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(Line(1), "250");
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(list->editIndex(), -1);
  EXPECT_EQ(list->editor(), nullptr);
  EXPECT_TRUE(list->hasFocus());
  // Lets pending events run before counting, so that a second signal caused by the editor closing
  // would show up.
  QApplication::processEvents();
  EXPECT_EQ(ended.count(), 1);
}

// Text longer than the line scrolls in the editor, the caret in view, and
// is kept whole.
TEST_F(EditableListBoxTest, TheEditorScrollsALongTextAndKeepsItWhole) {
  CEditHelper* editor = OpenOnWaitLine();
  ASSERT_NE(editor, nullptr);
  const QString typed(200, QChar(u'9'));
  QTest::keyClicks(editor, typed);
  // Without text wider than the editor nothing would scroll, and the caret check below would prove
  // nothing.
  ASSERT_GT(editor->fontMetrics().horizontalAdvance(typed), editor->width());
  editor->grab();  // the scroll follows the caret as the editor paints
  EXPECT_LE(editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().right(), editor->width());
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(Line(1), typed);
}

TEST_F(EditableListBoxTest, EscapeKeepsTheLineAndStillTellsTheParent) {
  QSignalSpy ended(list, &CEditableListBox::editEnded);
  CEditHelper* editor = OpenOnWaitLine();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "250");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(Line(1), "    30ms");
  EXPECT_EQ(list->editor(), nullptr);
  QApplication::processEvents();
  EXPECT_EQ(ended.count(), 1);
}

TEST_F(EditableListBoxTest, LosingTheFocusKeepsTheText) {
  QSignalSpy ended(list, &CEditableListBox::editEnded);
  CEditHelper* editor = OpenOnWaitLine();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "75");
  other->setFocus();
  // No events are processed in between: the text is stored before setFocus() returns.
  EXPECT_EQ(Line(1), "75");
  EXPECT_EQ(list->editor(), nullptr);
  EXPECT_TRUE(other->hasFocus());  // the click's target keeps the focus
  EXPECT_EQ(ended.count(), 1);
}

TEST_F(EditableListBoxTest, ScrollingAndResizingEndTheEditKeepingTheText) {
  // With 53 lines the list is taller than the 300-pixel window; otherwise the scroll bar would
  // clamp 5 to 0 and nothing would move.
  for (int i = 0; i < 50; ++i) list->addItem(QString::number(i));
  QSignalSpy ended(list, &CEditableListBox::editEnded);
  CEditHelper* editor = OpenOnWaitLine();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "9");
  list->verticalScrollBar()->setValue(5);
  EXPECT_EQ(Line(1), "9");
  EXPECT_EQ(list->editor(), nullptr);

  list->setCurrentRow(1);
  editor = OpenOnWaitLine();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "8");
  list->resize(list->width() + 10, list->height());
  QApplication::processEvents();
  EXPECT_EQ(Line(1), "8");
  // One signal for the scroll and one for the resize.
  EXPECT_EQ(ended.count(), 2);
}

TEST_F(EditableListBoxTest, AnUnchangedTextStillEndsTheEdit) {
  QSignalSpy ended(list, &CEditableListBox::editEnded);
  list->EndEdit(true);  // no edit: nothing happens
  EXPECT_EQ(ended.count(), 0);
  CEditHelper* editor = OpenOnWaitLine();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(Line(1), "    30ms");
  EXPECT_EQ(ended.count(), 1);
}

// Changing "b" to "e" in b, d, f gives d, e, f: the edited line moves from row 0 to row 1 and the
// selection follows it.
TEST_F(EditableListBoxTest, ASortedListPutsTheEditedLineInItsPlace) {
  list->clear();
  for (const char* line : {"b", "d", "f"}) list->addItem(line);
  list->setSortingEnabled(true);
  list->setCurrentRow(0);
  CEditHelper* editor = OpenOnWaitLine();
  ASSERT_NE(editor, nullptr);
  editor->setText("e");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(Line(0), "d");
  EXPECT_EQ(Line(1), "e");
  EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(EditableListBoxTest, NoSelectedLineOpensNothing) {
  list->setCurrentRow(-1);
  EXPECT_EQ(OpenOnWaitLine(), nullptr);
  EXPECT_EQ(list->editIndex(), -1);
}

}  // namespace
}  // namespace velmora
