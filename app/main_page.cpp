/*
 * Connects the main page's menus, resolution controls and macro tool tips to the shared
 * configuration and macro table. The constructor hands the menus a set of callbacks; a chosen
 * function comes back through the assign callback, which edits the configuration, repaints and may
 * start a timed notice about the left click. Tool tips take a separate path: an event filter on
 * the window turns a pointer position into a function field, a button code and then a macro name.
 */
#include "app/main_page.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>
#include <string>

#include "config/mouse_config.h"
#include "platform/log.h"
#include "skin/dpi_controls.h"
#include "skin/pointer_interaction.h"

namespace velmora {
namespace {

class MacroNameTips : public QObject {
 public:
  explicit MacroNameTips(const MainPage& page) : page_(page) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString name = page_.MacroNameAt(help->pos());
    if (name.isEmpty()) {
      // Takes down a tip still showing from a neighbouring field; ignoring the event tells Qt that
      // no tip belongs here.
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), name, qobject_cast<QWidget*>(watched));
    }
    // True for the ignored event as well, so the window's own tool tip handling is not reached.
    return true;
  }

 private:
  const MainPage& page_;
};

}  // namespace

MainPage::MainPage(AppContext& context, QWidget& window) : ctx_(context), window_(window) {
  noticeTimer_.setSingleShot(true);
  noticeTimer_.setInterval(kNoticeTime);
  noticeTimer_.callOnTimeout([this] {
    notice_.clear();
    window_.update();
  });
  // The callbacks hold this or the window by reference, so a copied MainPage would share menus
  // that still call the first one.
  skin::FunctionMenus::Hooks hooks;
  hooks.menu.assign = [this](int button, int32_t code) {
    // AssignFunction's result comes out through Update: the button that received the left click,
    // or 0 when there is nothing to tell.
    const int heir = ctx_.config.Update(
        [&](ConfigState& state) { return skin::AssignFunction(state.config, button, code); });
    // The chosen field, and the field the left click went to, show their
    // new functions now, not at the next hover.
    window_.update();
    if (heir != 0) TellLeftClickMoved(button, heir);
  };
  hooks.menu.macroNames = [this] {
    const MacroTable table = ctx_.macros.Snapshot();
    std::vector<QString> names;
    // The clamp keeps a count outside the table from indexing past records; a negative count gives
    // an empty list.
    for (int i = 0; i < std::clamp<int>(table.macroNum, 0, kMacroTableSize); ++i) {
      names.push_back(QString::fromStdU16String(MacroName(table.records[static_cast<std::size_t>(i)])));
    }
    return names;
  };
  // repaint() paints at once, where update() would wait for the event loop.
  hooks.menu.subMenuChosen = [&window] { window.repaint(); };
  // Where uinput is missing on Wayland the keys would go nowhere: the menus
  // show those functions unavailable (the start-up notice says why).
  const InputReach reach = ctx_.platform.input->reach();
  if (reach == InputReach::kUinputDenied || reach == InputReach::kUinputMissing) {
    hooks.menu.unavailable = [](int32_t code) { return UsesSyntheticInput(PcActionOf(code)); };
  }
  hooks.needsWarning = [this](int button) { return NeedsWarning(button); };
  menus_ = std::make_unique<skin::FunctionMenus>(ctx_.layout, window, std::move(hooks));
  nameTips_ = std::make_unique<MacroNameTips>(*this);
  window_.installEventFilter(nameTips_.get());
}

MainPage::~MainPage() {
  // Taken off first, so that no tool tip event reaches a filter whose page is being destroyed.
  window_.removeEventFilter(nameTips_.get());
}

// Each step gives up with an empty name when it finds nothing. A code of kFirstMacroCode + 3 means
// records[3], which needs a macroNum of at least 4.
QString MainPage::MacroNameAt(QPoint point) const {
  if (ctx_.pointer.currentPage.load() != skin::kPageMain) return {};
  const int field =
      skin::FindButtonAt(point.x(), point.y(), ctx_.layout.mainButtons, skin::kLastFunctionField);
  // Guards the subtraction below: a smaller field would become a huge size_t index.
  if (field < skin::kFirstFunctionField || field > skin::kLastFunctionField) return {};
  const int32_t code = ctx_.config.Read([&](const ConfigState& state) {
    return state.config.buttonCodes[static_cast<std::size_t>(field - skin::kFirstFunctionField)];
  });
  const int macro = code - kFirstMacroCode;
  if (macro < 0 || macro >= kMaxMacros) return {};
  return ctx_.macros.Read([&](const MacroTable& table) {
    if (macro >= table.macroNum) return QString();
    return QString::fromStdU16String(MacroName(table.records[static_cast<std::size_t>(macro)]));
  });
}

void MainPage::TellLeftClickMoved(int chosen, int heir) {
  LogInfo(LogCategory::Ui, "the left click went to button " + std::to_string(heir) +
                               " after a choice for button " + std::to_string(chosen) +
                               ": the mouse keeps one");
  notice_ =
      heir == chosen
          ? QCoreApplication::translate("velmora::MainPage", "Button %1 keeps the left click.").arg(heir)
          : QCoreApplication::translate("velmora::MainPage", "Button %1 now has the left click.").arg(heir);
  // Starting a running timer begins its interval again, so a second notice gets its full time.
  noticeTimer_.start();
  window_.update();
}

bool MainPage::NeedsWarning(int button) const {
  return ctx_.config.Read(
      [&](const ConfigState& state) { return skin::NeedsLeftClickWarning(state.config, button); });
}

void MainPage::OpenFunctionMenu(int mouseButton) {
  // Taken before Open, so that the answer does not depend on a choice made in the menu.
  const bool warning = NeedsWarning(mouseButton);
  // The next press on the main page closes the menu before its own action.
  if (menus_->Open(mouseButton)) ctx_.pointer.functionMenuOpen = true;
  if (warning) {
    // The modal warning took the release of the press that opened it: the
    // window's press is over, or every button the pointer crossed next
    // would show pressed, as the current slot does.
    ctx_.pointer.pointerPressed.store(false);
    window_.update();
  }
}

void MainPage::CloseFunctionMenu() {
  menus_->Close();
}

void MainPage::BeforePaint() {
  menus_->BeforePaint();
}

void MainPage::ToggleLevelEnable(int level) {
  ctx_.config.Update([&](ConfigState& state) { skin::ToggleLevelEnable(state, level); });
}

void MainPage::SelectLevel(int level) {
  ctx_.config.Update([&](ConfigState& state) { skin::SelectLevel(state, level); });
}

void MainPage::SetLevelStep(int level, int step) {
  ctx_.config.Update([&](ConfigState& state) { skin::SetLevelStep(state, level, step); });
}

}  // namespace velmora
