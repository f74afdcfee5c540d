/*
 * Joins the macro editor and the recorder to the Qt widgets of the page. WindowMacroControls makes
 * the widgets and gives the editor access to their lines and texts, checking first that the widget
 * exists. AdvancedPage passes list signals, menu commands, right clicks and captured keys on to
 * the editor and the recorder. A captured key travels from the capture's callback through a queued
 * call to the window's thread, where captureRun_ decides whether it still counts. CreateControls
 * has to run before the page has widgets to work on; the editor and the recorder exist from
 * construction.
 */
#include "app/advanced_page.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>

#include "app/core_texts.h"
#include "app/velmora_dlg.h"
#include "app/window_key_capture.h"
#include "platform/log.h"
#include "platform/platform_bindings.h"
#include "platform/virtual_keys.h"
#include "skin/skin_images.h"

namespace velmora {
namespace {

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// The look every advanced-page control gets: the font of the skin, white on
// black.
void StyleControl(QWidget* control, int id) {
  // An id of 12 gives the name control12, by which findChild can look the widget up.
  control->setObjectName(QStringLiteral("control%1").arg(id));
  control->setFont(skin::SkinFont());
  control->setAutoFillBackground(true);
  QPalette palette = control->palette();
  for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
    palette.setColor(role, Qt::black);
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    palette.setColor(role, Qt::white);
  control->setPalette(palette);
}

// Keeps each macro's line within the list's width, so that the view cuts a
// long name with "…" (its elide mode) instead of widening the line past the
// list's edge.
class MacroNameDelegate : public QStyledItemDelegate {
 public:
  explicit MacroNameDelegate(QListWidget* list) : QStyledItemDelegate(list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // The viewport leaves out the scroll bar. In a viewport 120 pixels wide, a name of 300 pixels
    // reports 120 and one of 50 keeps its 50.
    hint.setWidth(std::min(hint.width(), list_->viewport()->width()));
    return hint;
  }

 private:
  QListWidget* list_;
};

}  // namespace

// Each call makes a new set of children of the window. Destroy has to come before a second call,
// or the earlier set stays in the window beside the new one.
void WindowMacroControls::Create(const skin::SkinLayout& l) {
  repeatCount_ = new QLineEdit(&window_);
  StyleControl(repeatCount_, kControlRepeatCount);
  repeatCount_->setAlignment(Qt::AlignCenter);
  repeatCount_->setGeometry(skin::ToQRect(l.repeatCountRect));
  macroName_ = new QLineEdit(&window_);
  StyleControl(macroName_, kControlMacroName);
  macroName_->setAlignment(Qt::AlignCenter);
  macroName_->setGeometry(skin::ToQRect(l.macroNameRect));
  macroList_ = new QListWidget(&window_);
  StyleControl(macroList_, kControlMacroList);
  macroList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  macroList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  macroList_->setTextElideMode(Qt::ElideRight);
  // The view does not take ownership of a delegate; the list given to it as parent deletes it.
  macroList_->setItemDelegate(new MacroNameDelegate(macroList_));
  macroList_->setGeometry(skin::ToQRect(l.macroListRect));
  eventList_ = new CEditableListBox(&window_);
  StyleControl(eventList_, kControlEventList);
  eventList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  eventList_->setGeometry(skin::ToQRect(l.eventListRect));
  // Qt does not show a child that is added to an already visible window, so each control is shown
  // explicitly.
  for (QWidget* control : {static_cast<QWidget*>(repeatCount_), static_cast<QWidget*>(macroName_),
                           static_cast<QWidget*>(macroList_), static_cast<QWidget*>(eventList_)})
    control->show();
}

// Deleting a widget also removes it from the window's children, so the window does not delete it
// again when it goes.
void WindowMacroControls::Destroy() {
  delete repeatCount_;
  delete macroName_;
  delete macroList_;
  delete eventList_;
}

void WindowMacroControls::UpdateAll() const {
  for (QWidget* control : {static_cast<QWidget*>(repeatCount_), static_cast<QWidget*>(macroName_),
                           static_cast<QWidget*>(macroList_), static_cast<QWidget*>(eventList_)}) {
    if (control) control->update();
  }
}

// A missing box reads as empty text, so the caller cannot tell the two apart.
std::string WindowMacroControls::NameText() const {
  const QLineEdit* box = macroName_;
  return box ? box->text().toStdString() : std::string();
}
void WindowMacroControls::SetNameText(const std::string& text) {
  if (QLineEdit* box = macroName_) box->setText(Text(text));
}
std::string WindowMacroControls::RepeatCountText() const {
  const QLineEdit* box = repeatCount_;
  return box ? box->text().toStdString() : std::string();
}
void WindowMacroControls::SetRepeatCountText(const std::string& text) {
  if (QLineEdit* box = repeatCount_) box->setText(Text(text));
}
void WindowMacroControls::SetRepeatCountEnabled(bool enabled) {
  if (QLineEdit* box = repeatCount_) box->setEnabled(enabled);
}

int WindowMacroControls::MacroLineCount() const {
  const QListWidget* list = macroList_;
  return list ? list->count() : 0;
}
std::string WindowMacroControls::MacroLineText(int line) const {
  const QListWidget* list = macroList_;
  // QListWidget gives a null item for a row outside the list, so a bad line number ends up as an
  // empty string.
  const QListWidgetItem* item = list ? list->item(line) : nullptr;
  return item ? item->text().toStdString() : std::string();
}
void WindowMacroControls::ClearMacroLines() {
  if (QListWidget* list = macroList_) {
    // Clearing changes the current row. Unblocked, that signal would call MacroSelected in the
    // editor for a change the user did not make.
    const QSignalBlocker quiet(list);
    list->clear();
  }
}
void WindowMacroControls::AppendMacroLine(const std::string& text) {
  if (QListWidget* list = macroList_) {
    const QSignalBlocker quiet(list);
    // Made without a parent, so the line belongs to the list only once addItem has taken it.
    auto* line = new QListWidgetItem(Text(text));
    // The whole name where the line shows it cut.
    line->setToolTip(line->text());
    list->addItem(line);
  }
}
void WindowMacroControls::DeleteMacroLine(int line) {
  if (QListWidget* list = macroList_) {
    const QSignalBlocker quiet(list);
    // takeItem hands the line over to the caller, so it has to be deleted here. For a row outside
    // the list it returns null, and the delete does nothing.
    delete list->takeItem(line);
  }
}
int WindowMacroControls::MacroSelection() const {
  const QListWidget* list = macroList_;
  // QListWidget also answers -1 when no row is current, so a missing list looks like an empty
  // selection.
  return list ? list->currentRow() : -1;
}
void WindowMacroControls::SelectMacroLine(int line) {
  if (QListWidget* list = macroList_) {
    // The editor's own selection is not a user's choice to report back.
    const QSignalBlocker quiet(list);
    // With three lines, 0 to 2 are selected as given, while 3 or a negative number becomes -1 and
    // clears the selection.
    list->setCurrentRow(line >= 0 && line < list->count() ? line : -1);
  }
}
void WindowMacroControls::FocusMacroList() {
  if (QListWidget* list = macroList_) list->setFocus();
}

int WindowMacroControls::EventLineCount() const {
  const QListWidget* list = eventList_;
  return list ? list->count() : 0;
}
std::string WindowMacroControls::EventLineText(int line) const {
  const QListWidget* list = eventList_;
  const QListWidgetItem* item = list ? list->item(line) : nullptr;
  return item ? item->text().toStdString() : std::string();
}
void WindowMacroControls::ClearEventLines() {
  if (QListWidget* list = eventList_) list->clear();
}
void WindowMacroControls::AppendEventLine(const std::string& text) {
  // The list holds the translated line, so EventLineText gives back the translation and not the
  // text passed in here.
  if (QListWidget* list = eventList_) list->addItem(TranslateEventLine(text));
}
int WindowMacroControls::EventSelection() const {
  const QListWidget* list = eventList_;
  return list ? list->currentRow() : -1;
}
void WindowMacroControls::SelectEventLine(int line) {
  // No signals are blocked here, unlike in SelectMacroLine: the page listens to this list's
  // editEnded, not to its row changes.
  if (QListWidget* list = eventList_) list->setCurrentRow(line >= 0 && line < list->count() ? line : -1);
}
void WindowMacroControls::FocusEventList() {
  if (QListWidget* list = eventList_) list->setFocus();
}
void WindowMacroControls::OpenLineEditor() {
  if (CEditableListBox* list = eventList_) list->SendCharacter(1);
}
void WindowMacroControls::RedrawWindow() {
  window_.update();
}
void WindowMacroControls::ShowMessage(const std::string& text) {
  window_.ShowMessage(Text(text));
}

QString WindowRecordingPrompt() {
  return QCoreApplication::translate(
      "velmora::MacroFeatures",
      "Recording the keys you type into this window. This desktop (Wayland) lets "
      "no program record keys typed into other windows. Click Record again to "
      "stop.");
}

std::unique_ptr<KeyCapture> MakeDesktopKeyCapture() {
  if (std::unique_ptr<KeyCapture> systemWide = CreateKeyCapture()) return systemWide;
  // A Wayland desktop lets no program see the keys typed into others: the
  // keys typed into the driver's own window are what can be recorded there.
  if (IsWaylandSession()) return std::make_unique<WindowKeyCapture>();
  // StartCapture takes null as nothing to start, and asks the factory again at the next attempt.
  return nullptr;
}

// The recorder is handed StartCapture and StopCapture as callbacks, and the editor reaches the
// widgets through controls_. Until CreateControls has run, those accessors find no widget and
// return their empty results.
AdvancedPage::AdvancedPage(AppContext& context, CVelmoraDlg& window, KeyCaptureFactory makeCapture)
    : ctx_(context),
      window_(window),
      controls_(window),
      editor_(context.macros, context.macroStore, controls_),
      recorder_(context.macros, editor_, {[this] { StartCapture(); }, [this] { StopCapture(); }, {}}),
      makeCapture_(std::move(makeCapture)) {
  window_.installEventFilter(this);
}

AdvancedPage::~AdvancedPage() {
  window_.removeEventFilter(this);
  // The capture's callback uses this page, so the capture is stopped while the page's members
  // still exist.
  StopCapture();
}

void AdvancedPage::ToggleRecording() {
  recorder_.ToggleRecording();
  // Read back from the recorder rather than flipped here, so the shared flag follows the state the
  // recorder is really in.
  ctx_.recording = recorder_.recording();
  window_.update();
}

void AdvancedPage::AddLineCounters(skin::PageView& view) const {
  view.pressLines = editor_.pressLines();
  view.releaseLines = editor_.releaseLines();
}

void AdvancedPage::DestroyControls() {
  controls_.Destroy();
}

void AdvancedPage::CreateControls() {
  controls_.Create(ctx_.layout);
  // Done at the first call only: later calls keep the line the editor has by then. A remembered
  // line of -1 goes in as 0.
  if (!rememberedLineTaken_) {
    // Start-up fixed the line from the selected macro's events.
    editor_.SetRememberedLine(std::max(0, ctx_.rememberedLine));
    rememberedLineTaken_ = true;
  }
  // The window loads its menus during start-up, after this object is made.
  QMenu* popup = window_.eventMenu().SubMenu(0);
  // CreateControls can run again with the same popup, and a second connection would then carry out
  // each command twice. The lists below are new at each call, so they are connected each time.
  if (popup && popup != commandMenu_) {
    commandMenu_ = popup;
    QObject::connect(popup, &QMenu::triggered, this, [this](QAction* action) {
      if (editor_.MenuCommand(action->data().toInt())) window_.update();
    });
  }
  if (QListWidget* list = controls_.macroListBox()) {
    // WindowMacroControls blocks the list's signals during its own changes, so what arrives here
    // comes from elsewhere, such as a click or an arrow key.
    QObject::connect(list, &QListWidget::currentRowChanged, this, [this] { editor_.MacroSelected(); });
  }
  if (CEditableListBox* list = controls_.eventListBox()) {
    QObject::connect(list, &CEditableListBox::editEnded, this, [this] { editor_.DelayEdited(); });
    // A scrolling list gets its mouse events on its viewport, so a filter on the list itself would
    // miss the right clicks.
    list->viewport()->installEventFilter(this);
  }
}

void AdvancedPage::StartCapture() {
  // The capture is made when first needed and kept for later recordings.
  if (!capture_ && makeCapture_) capture_ = makeCapture_();
  if (!capture_) return;
  QPointer<CVelmoraDlg> window(&window_);
  // The capture's thread only posts; the recorder runs on the window thread.
  // A key posted just before Stop arrives after it: it belongs to the run
  // that ended, never to a recording started meanwhile.
  const uint64_t run = ++captureRun_;
  capture_->Start([this, window, run](const CapturedKey& key) {
    if (!window) return;
    QMetaObject::invokeMethod(
        window,
        [this, key, run] {
          // A key posted in run 5 is dropped if StopCapture has moved the counter to 6 before the
          // key is handled; the next recording is run 7. Without this check, a late key would
          // enter the new macro.
          if (run != captureRun_) return;
          recorder_.PreTranslateKey(key.virtualKey,
                                    key.pressed ? KeyDirection::kPress : KeyDirection::kRelease);
        },
        Qt::QueuedConnection);
  });
  if (!capture_->systemWide()) {
    LogInfo(LogCategory::Macros,
            "recording the keys typed into the driver's window (no system-wide capture here)");
    // Giving the window's rectangle makes the prompt disappear early when the pointer leaves the
    // window.
    QToolTip::showText(window_.mapToGlobal(window_.rect().center()), WindowRecordingPrompt(), &window_,
                       window_.rect(), kWindowRecordingPromptMs);
  }
}

void AdvancedPage::StopCapture() {
  if (!capture_) return;
  // Asked before Stop, while running() still tells whether a recording is on. Without the check, a
  // tooltip that has nothing to do with recording could be hidden.
  if (capture_->running() && !capture_->systemWide()) QToolTip::hideText();
  capture_->Stop();
  ++captureRun_;
}

// True only when the editor accepted the click. The editor is told of clicks outside the list too,
// together with whether the point was inside.
bool AdvancedPage::RightButtonReleased(QPoint globalPos) {
  if (ctx_.pointer.currentPage.load() != skin::kPageAdvanced || recorder_.recording()) return false;
  CEditableListBox* list = controls_.eventListBox();
  if (!list) return false;
  QWidget* area = list->viewport();
  // Both the rectangle and the click are in screen coordinates, because the release can come from
  // the window or from the list's viewport.
  const QRect rect(area->mapToGlobal(QPoint(0, 0)), area->size());
  // An empty list has no row to measure, so the height of the font is used. The lower bound of 1
  // keeps the row height positive even if the size hint is 0 or -1.
  const int itemHeight =
      list->count() > 0 ? std::max(1, list->sizeHintForRow(0)) : std::max(1, list->fontMetrics().height());
  const int scroll = list->verticalScrollBar()->value();
  const int line = MacroEditor::LineAt(itemHeight, scroll, globalPos.y(), rect.top());
  if (!editor_.RightButtonReleased(line, rect.contains(globalPos))) return false;
  // popup returns at once; the chosen command arrives later through the triggered connection made
  // in CreateControls.
  if (QMenu* popup = window_.eventMenu().SubMenu(0)) popup->popup(globalPos);
  return true;
}

bool AdvancedPage::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        RightButtonReleased(mouse->globalPosition().toPoint());
        // Over the list the release ends here, so it never reaches the window a second time.
        return watched != &window_;
      }
      break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // During a recording these keys are not filtered here and go on to the window like the
      // others.
      if (watched == &window_ && !recorder_.recording()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the main keyboard and on the numeric pad give the same code. Any other key
        // gives 0, which skips the filter below.
        const int vk = key->key() == Qt::Key_Escape                                  ? kVkEscape
                       : key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? kVkReturn
                       : key->key() == Qt::Key_F10                                   ? kVkF10
                                                                                     : 0;
        const KeyDirection direction =
            event->type() == QEvent::KeyPress ? KeyDirection::kPress : KeyDirection::kRelease;
        // Returning true ends the event here, so the window never handles the key; otherwise it
        // goes on to the base class and then to the window.
        if (vk && FinalFilterConsumes(vk, direction, key->modifiers().testFlag(Qt::AltModifier))) return true;
      }
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace velmora
