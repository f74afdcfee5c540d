/*
 * Connects the window's skin operations to the shared configuration and macro table. Level changes
 * and menu choices go through ctx_.config.Update, while the overlay, the preview and the menus
 * fetch their state through callbacks set up in the constructor. Those callbacks capture this, so
 * the object must stay in place while they can run.
 */
#include "app/skin_features.h"

#include <algorithm>

#include "app/velmora_dlg.h"
#include "skin/dpi_controls.h"

namespace velmora {

SkinFeatures::SkinFeatures(AppContext& context, CVelmoraDlg& window, KeyCaptureFactory makeCapture)
    : ctx_(context),
      window_(window),
      preview_({
          .onColorPage = [this] { return ctx_.pointer.currentPage.load() == skin::kPageColor; },
          .read =
              [this] {
                // One snapshot supplies both values, so the light and the level belong to the same
                // moment.
                const ConfigState s = ctx_.config.Snapshot();
                return skin::LedPreview::Inputs{s.applied.ledInEffect, s.config.dpiLevel};
              },
          // The worker's thread may only post: the repaint runs on the window's.
          .requestRepaint = [this] { QMetaObject::invokeMethod(&window_, [this] { window_.update(); }); },
          .sleep = {},
      }),
      overlay_([this] { return Markers(); }) {
  skin::FunctionMenus::Hooks hooks;
  hooks.menu.assign = [this](int button, int32_t code) {
    ctx_.config.Update([&](ConfigState& state) { skin::AssignFunction(state.config, button, code); });
  };
  hooks.menu.macroNames = [this] {
    const MacroTable table = ctx_.macros.Snapshot();
    std::vector<QString> names;
    // The clamp keeps a macroNum beyond the table from reading past records; a negative one gives
    // an empty list. Name i belongs to record i.
    for (int i = 0; i < std::clamp<int>(table.macroNum, 0, kMacroTableSize); ++i) {
      names.push_back(QString::fromStdU16String(MacroName(table.records[static_cast<std::size_t>(i)])));
    }
    return names;
  };
  // repaint() paints before it returns, where update() would wait for the event loop.
  hooks.menu.subMenuChosen = [this] { window_.repaint(); };
  hooks.needsWarning = [this](int button) {
    return ctx_.config.Read(
        [&](const ConfigState& state) { return skin::NeedsLeftClickWarning(state.config, button); });
  };
  menus_ = std::make_unique<skin::FunctionMenus>(ctx_.layout, window_, std::move(hooks));
  macros_ = std::make_unique<MacroFeatures>(ctx_, window, std::move(makeCapture));
}

// Members go in reverse order: macros_ and menus_ first, then overlay_, and preview_ after it,
// since overlay_ reads its look.
SkinFeatures::~SkinFeatures() = default;

// Runs as overlay_'s callback and uses only ctx_ and preview_, which are constructed before
// overlay_.
skin::MarkerState SkinFeatures::Markers() const {
  skin::MarkerState state;
  state.config = ctx_.config.Snapshot();
  ctx_.macros.Update([&](MacroTable& table) {
    // A selection outside the table, such as -1, leaves repeatMode at its initial value.
    const int selected = table.selectedMacro;
    if (selected >= 0 && selected < static_cast<int>(kMacroTableSize)) {
      state.repeatMode = table.records[static_cast<std::size_t>(selected)].repeatMode;
    }
  });
  state.preview = preview_.look();
  return state;
}

// The flag is set only when Open returns true; otherwise it stays as it was.
void SkinFeatures::OpenFunctionMenu(int mouseButton) {
  // The next press on the main page closes the menu before its own action.
  if (menus_->Open(mouseButton)) ctx_.pointer.functionMenuOpen = true;
}
void SkinFeatures::CloseFunctionMenu() {
  menus_->Close();
}
void SkinFeatures::BeforePaint() {
  menus_->BeforePaint();
}

void SkinFeatures::ToggleLevelEnable(int level) {
  ctx_.config.Update([&](ConfigState& state) { skin::ToggleLevelEnable(state, level); });
}

void SkinFeatures::SelectLevel(int level) {
  ctx_.config.Update([&](ConfigState& state) { skin::SelectLevel(state, level); });
}

void SkinFeatures::SetLevelStep(int level, int step) {
  ctx_.config.Update([&](ConfigState& state) { skin::SetLevelStep(state, level, step); });
}

void SkinFeatures::EnsureLedPreview() {
  preview_.Start();
}

}  // namespace velmora
