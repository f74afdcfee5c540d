#include "app/editable_list_box.h"

#include <QKeyEvent>

namespace velmora {
namespace {

constexpr int kCharOpenEditor = 1;
constexpr int kEditorMargin = 2;  // the editor reaches 2 pixels above and below its line

bool IsReturn(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

CEditHelper::CEditHelper(QWidget* parent) : QLineEdit(parent) {}

void CEditHelper::keyPressEvent(QKeyEvent* event) {
  // Taken here so that they never reach the dialog, which would close or
  // confirm by them; the edit ends on their release.
  if (IsReturn(event->key()) || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CEditHelper::keyReleaseEvent(QKeyEvent* event) {
  if (IsReturn(event->key())) {
    emit endEditRequested(true);
  } else if (event->key() == Qt::Key_Escape) {
    emit endEditRequested(false);
  }
  QLineEdit::keyReleaseEvent(event);
}

void CEditHelper::focusOutEvent(QFocusEvent* event) {
  emit endEditRequested(true);
  QLineEdit::focusOutEvent(event);
}

CEditableListBox::CEditableListBox(QWidget* parent) : QListWidget(parent) {}

void CEditableListBox::SendCharacter(int code) {
  lastChar_ = code;
  BeginEdit();
}

void CEditableListBox::keyPressEvent(QKeyEvent* event) {
  if (!event->text().isEmpty()) SendCharacter(event->text().at(0).unicode());
  QListWidget::keyPressEvent(event);
}

void CEditableListBox::BeginEdit() {
  if (lastChar_ != kCharOpenEditor) return;
  lastChar_ = 0;
  const int selected = currentRow();
  QListWidgetItem* line = item(selected);
  if (line == nullptr || editor_ != nullptr) return;
  auto* editor = new CEditHelper(viewport());
  editor->setFrame(true);
  editor->setFont(font());
  editor->setGeometry(visualItemRect(line).adjusted(0, -kEditorMargin, 0, kEditorMargin));
  editor->setText(line->text());
  editor->selectAll();
  connect(editor, &CEditHelper::endEditRequested, this, &CEditableListBox::EndEdit);
  editor_ = editor;
  editIndex_ = selected;
  editor->show();
  editor->setFocus(Qt::OtherFocusReason);
}

void CEditableListBox::EndEdit(bool keep) {
  if (editor_ == nullptr) return;
  // Forgotten before it goes, so that the focus loss its removal causes finds
  // no edit in progress and the parent is told once.
  CEditHelper* editor = editor_;
  editor_ = nullptr;
  if (keep && editIndex_ != -1) {
    const QString typed = editor->text();
    QListWidgetItem* line = item(editIndex_);
    if (line != nullptr && line->text() != typed) {
      delete takeItem(editIndex_);
      auto* replaced = new QListWidgetItem(typed);
      if (isSortingEnabled()) {
        addItem(replaced);
      } else {
        insertItem(editIndex_, replaced);
      }
      editIndex_ = row(replaced);
      setCurrentRow(editIndex_);
    }
  }
  editIndex_ = -1;
  disconnect(editor, nullptr, this, nullptr);
  // The list gets the keyboard back from its editor, but never takes it from
  // the control that a click elsewhere gave it to.
  const bool editorHadFocus = editor->hasFocus();
  editor->hide();
  // Later: this may run inside the editor's own key handler.
  editor->deleteLater();
  if (editorHadFocus) setFocus(Qt::OtherFocusReason);
  emit editEnded();
}

void CEditableListBox::scrollContentsBy(int dx, int dy) {
  EndEdit(true);
  QListWidget::scrollContentsBy(dx, dy);
}

void CEditableListBox::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  EndEdit(true);
}

}  // namespace velmora
