// Recording a macro from the keyboard: every key press and release taken
// while recording becomes an event of the selected macro, the time between
// two of them its wait.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "macros/macro_editor.h"
#include "macros/macro_store.h"

namespace velmora {

// Which way a key went.
enum class KeyDirection { kPress, kRelease };

inline constexpr int kMaxRecordedEvents = 216;
inline constexpr int kMaxRecordedPresses = 108;
inline constexpr std::size_t kHeldKeySlots = 9;
inline constexpr int kMaxElapsedMs = 65535;
inline constexpr int64_t kMsPerDay = 86'400'000;

// Milliseconds since midnight UTC, read from the system clock.
int64_t UtcMsSinceMidnight();

// Whether the window swallows a key (a Windows virtual-key code) instead of
// dispatching it: pressing Escape or Return never closes or confirms the
// window, and F10 never opens its menu. Applies to every key, recording or
// not. altHeld: the press is a system key (Alt is down), which only F10's
// rule covers: Alt+Return belongs to the desktop, not to the window.
bool FinalFilterConsumes(int key, KeyDirection direction, bool altHeld);

// All on the window thread. While recording, the window's global key
// capture delivers its keys here (posted to the window thread: the Windows
// virtual-key code and whether it was pressed or released).
class MacroRecorder {
 public:
  // What the window provides: starting and stopping the system-wide key
  // capture, and the clock (UtcMsSinceMidnight unless a test injects one).
  struct Hooks {
    std::function<void()> startCapture;
    std::function<void()> stopCapture;
    std::function<int64_t()> msSinceMidnight;
  };

  MacroRecorder(MacroModel& macros, MacroEditor& editor, Hooks hooks);

  // The record button: starts a recording into the macro list's selection
  // when none runs (nothing happens with an empty macro list), stops it
  // otherwise.
  void ToggleRecording();
  bool recording() const { return editor_.recording(); }
  int recordingMacro() const { return recordingMacro_; }
  int recordedCount() const { return recordedCount_; }

  // The capture step (while recording) and the final filter, for every key
  // the window thread takes. Returns true when the key is consumed, false
  // when it goes on to normal dispatch.
  bool PreTranslateKey(int key, KeyDirection direction);

  // Milliseconds since the previous call, across midnight, at most 65535.
  int ElapsedMs();

 private:
  void Capture(int key, KeyDirection direction);

  MacroModel& macros_;
  MacroEditor& editor_;
  Hooks hooks_;
  bool captureRunning_ = false;
  int recordingMacro_ = 0;
  int recordedCount_ = 0;
  std::array<uint8_t, kHeldKeySlots> heldKeys_{};
  std::size_t heldCount_ = 0;
  // Kept between recordings: a key still repeating its key-down when the next
  // recording starts is not recorded again.
  KeyDirection lastDirection_ = KeyDirection::kRelease;
  int lastKey_ = 0;
  int64_t lastEventTime_ = 0;
};

}  // namespace velmora
