#include "skin/led_preview.h"

#include "config/mouse_config.h"

namespace velmora::skin {

LedPreviewModel::LedPreviewModel(int dpiLevel) {
  look_.colour = LevelIndex(dpiLevel);
  rememberedLevel_ = look_.colour;
}

LedStepTiming LedPreviewModel::Step(int ledInEffect, int dpiLevel) {
  const int level = LevelIndex(dpiLevel);
  LedStepTiming timing;
  timing.period = ledInEffect == kLedModeFast ? kLedPeriodFast : kLedPeriod;
  if (ledInEffect == kLedModeOff) {
    look_ = {level, true};
  } else if (ledInEffect == kLedModeSteady) {
    look_ = {level, false};
  } else if (level != rememberedLevel_) {
    // The new level's colour stays lit for the hold and the following period
    // before the cycle goes on from it.
    look_ = {level, false};
    rememberedLevel_ = level;
    timing.hold = kLedLevelHold;
  } else if (look_.dark) {
    look_.dark = false;
  } else {
    look_ = {(look_.colour + 1) % kDpiLevels, true};
  }
  return timing;
}

LedPreview::LedPreview(Hooks hooks) : hooks_(std::move(hooks)) {
  if (!hooks_.sleep) {
    hooks_.sleep = [this](std::chrono::milliseconds ms) {
      std::unique_lock lock(sleepMutex_);
      wake_.wait_for(lock, ms, [this] { return stopping_.load(); });
    };
  }
}

// The window may go while the color page is still its current page, so the
// worker cannot be left to notice the page change by itself.
LedPreview::~LedPreview() {
  {
    std::lock_guard lock(sleepMutex_);
    stopping_.store(true);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool LedPreview::Start() {
  if (running_.exchange(true)) return false;
  // The previous worker has cleared running_ as its last act, so this join
  // returns at once.
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([this] { Run(); });
  return true;
}

void LedPreview::Publish(const LedLook& look) {
  colour_.store(look.colour);
  dark_.store(look.dark);
}

bool LedPreview::Shown() const {
  return !stopping_.load() && hooks_.onColorPage();
}

void LedPreview::Run() {
  // A Start() between the last look at the page and the clearing of
  // running_ finds this worker still running and starts none: after
  // clearing, look again and carry on unless a new Start() took over.
  for (;;) {
    if (Shown()) PreviewWhileShown();
    running_.store(false);
    if (!Shown() || running_.exchange(true)) return;
  }
}

void LedPreview::PreviewWhileShown() {
  LedPreviewModel model(hooks_.read().dpiLevel);
  Publish(model.look());
  do {
    const Inputs in = hooks_.read();
    const LedStepTiming timing = model.Step(in.ledInEffect, in.dpiLevel);
    Publish(model.look());
    if (timing.hold.count() > 0) {
      hooks_.requestRepaint();
      hooks_.sleep(timing.hold);
    }
    if (stopping_.load()) break;
    hooks_.requestRepaint();
    hooks_.sleep(timing.period);
  } while (Shown());
}

}  // namespace velmora::skin
