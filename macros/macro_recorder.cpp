#include "macros/macro_recorder.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "platform/virtual_keys.h"

namespace velmora {

int64_t UtcMsSinceMidnight() {
  // Unix time counts no leap seconds, so every UTC day is 86,400,000 ms of it.
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const int64_t ms = now.time_since_epoch().count() % kMsPerDay;
  return ms < 0 ? ms + kMsPerDay : ms;
}

bool FinalFilterConsumes(int key, KeyDirection direction, bool altHeld) {
  if (direction == KeyDirection::kPress && !altHeld && (key == kVkEscape || key == kVkReturn)) return true;
  return key == kVkF10;
}

MacroRecorder::MacroRecorder(MacroModel& macros, MacroEditor& editor, Hooks hooks)
    : macros_(macros), editor_(editor), hooks_(std::move(hooks)) {
  if (!hooks_.msSinceMidnight) hooks_.msSinceMidnight = UtcMsSinceMidnight;
}

void MacroRecorder::ToggleRecording() {
  MacroEditorControls& controls = editor_.controls();
  controls.FocusEventList();
  if (controls.MacroLineCount() == 0) return;
  const bool starting = !editor_.recording();
  editor_.SetRecording(starting);
  if (!starting) {
    macros_.Update([&](MacroTable& table) {
      table.records[static_cast<std::size_t>(recordingMacro_)].eventCount =
          static_cast<uint8_t>(recordedCount_);
    });
    if (captureRunning_ && hooks_.stopCapture) hooks_.stopCapture();
    captureRunning_ = false;
    return;
  }

  // The macro list never holds more lines than the table has records.
  const int macro = std::clamp(controls.MacroSelection(), 0, static_cast<int>(kMacroTableSize) - 1);
  heldKeys_.fill(0);
  heldCount_ = 0;
  if (!captureRunning_ && hooks_.startCapture) hooks_.startCapture();
  captureRunning_ = true;
  recordingMacro_ = macro;
  editor_.ResetLineCounters();
  recordedCount_ = 0;
  macros_.Update([&](MacroTable& table) {
    MacroRecord& record = table.records[static_cast<std::size_t>(macro)];
    record = MacroRecord{};
    SetMacroName(record, NameFromText(controls.MacroLineText(macro)));
    record.repeatMode = 0;
    record.repeatCount = 1;
    table.selectedMacro = macro;
  });
  controls.SetRepeatCountText("1");
  controls.SetRepeatCountEnabled(false);
  controls.ClearEventLines();
}

bool MacroRecorder::PreTranslateKey(int key, KeyDirection direction) {
  if (editor_.recording()) Capture(key, direction);
  // The recording's own held keys tell whether Alt is down (the capture
  // reports both Alt keys as the one virtual key).
  const bool altHeld =
      std::find(heldKeys_.begin(), heldKeys_.begin() + static_cast<std::ptrdiff_t>(heldCount_), kVkMenu) !=
      heldKeys_.begin() + static_cast<std::ptrdiff_t>(heldCount_);
  return FinalFilterConsumes(key, direction, altHeld);
}

void MacroRecorder::Capture(int key, KeyDirection direction) {
  const bool down = direction == KeyDirection::kPress;
  // A held key repeats its key-down; only the first one is an event.
  const bool repeated = direction == lastDirection_ && key == lastKey_;
  if (!repeated && recordedCount_ < kMaxRecordedEvents) {
    if (down && (editor_.pressLines() >= kMaxRecordedPresses || heldCount_ >= kHeldKeySlots)) {
      // Presses stop at 108 (or with nine keys held) so that the releases of
      // the held keys still fit; the message is not remembered either.
      return;
    }
    const auto code = static_cast<uint8_t>(key & 0xFF);
    const auto slot = static_cast<std::size_t>(recordedCount_);
    macros_.Update([&](MacroTable& table) {
      table.records[static_cast<std::size_t>(recordingMacro_)].events[slot].key = code;
    });
    uint8_t action = kActionPress;
    if (down) {
      heldKeys_[heldCount_++] = static_cast<uint8_t>(key);
    } else {
      const auto held =
          std::find(heldKeys_.begin(), heldKeys_.begin() + static_cast<std::ptrdiff_t>(heldCount_),
                    static_cast<uint8_t>(key));
      // Released but pressed before the recording started: not an event.
      if (held == heldKeys_.begin() + static_cast<std::ptrdiff_t>(heldCount_)) return;
      std::copy(held + 1, heldKeys_.begin() + static_cast<std::ptrdiff_t>(heldCount_), held);
      --heldCount_;
      heldKeys_[heldCount_] = 0;
      action = kActionRelease;
    }
    const int elapsed = ElapsedMs();
    macros_.Update([&](MacroTable& table) {
      MacroRecord& record = table.records[static_cast<std::size_t>(recordingMacro_)];
      record.events[slot].action = action;
      if (slot > 0) {
        record.delayAfter[slot - 1] = static_cast<uint16_t>(elapsed);
        record.delayAfter[slot] = kDefaultWaitMs;
      }
    });
    editor_.AddEventLines(recordingMacro_, recordedCount_);
    ++recordedCount_;
  }
  lastDirection_ = direction;
  lastKey_ = key;
}

int MacroRecorder::ElapsedMs() {
  const int64_t now = hooks_.msSinceMidnight();
  int64_t elapsed = now - lastEventTime_;
  lastEventTime_ = now;
  if (elapsed < 0) elapsed += kMsPerDay;
  return static_cast<int>(std::min<int64_t>(elapsed, kMaxElapsedMs));
}

}  // namespace velmora
