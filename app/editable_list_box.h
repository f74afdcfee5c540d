// A list box whose selected line can be edited in place: an edit box laid
// over the line, its text put back into the line when the edit ends. It
// knows nothing of what its lines mean; the macro editor uses it for waits.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

namespace velmora {

// The in-place editor. It only forwards the user's decision: Return keeps the
// text, Escape discards it, losing the focus keeps it.
class CEditHelper : public QLineEdit {
  Q_OBJECT

 public:
  explicit CEditHelper(QWidget* parent);

 signals:
  // The end-edit request to the list (the private message 0x8841).
  void endEditRequested(bool keep);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// All on the window thread.
class CEditableListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit CEditableListBox(QWidget* parent = nullptr);

  // A character message with code `code`, as typing it does: the character
  // code 1 opens the editor on the selected line, any other does not.
  void SendCharacter(int code);

  // Ends an edit in progress: with keep, a changed text replaces the line
  // and that line is selected. Tells editEnded() whatever happened; does
  // nothing when no edit is in progress.
  void EndEdit(bool keep);

  int editIndex() const { return editIndex_; }
  int lastChar() const { return lastChar_; }
  // The editor while a line is being edited, nullptr otherwise.
  CEditHelper* editor() const { return editor_; }

 signals:
  // The edit-ended notification to the parent window (message 0x40A): every
  // time the editor closes, by Return, Escape or loss of focus, whether the
  // text changed or not.
  void editEnded();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BeginEdit();

  QPointer<CEditHelper> editor_;
  int editIndex_ = -1;
  int lastChar_ = 0;
};

}  // namespace velmora
