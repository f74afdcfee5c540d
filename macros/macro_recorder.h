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

// Key messages as the capture step takes them (Windows numbering).
inline constexpr int kWmKeyDown = 0x100;
inline constexpr int kWmKeyUp = 0x101;
inline constexpr int kWmSysKeyDown = 0x104;
inline constexpr int kWmSysKeyUp = 0x105;

inline constexpr int kMaxRecordedEvents = 216;
inline constexpr int kMaxRecordedPresses = 108;
inline constexpr std::size_t kHeldKeySlots = 9;
inline constexpr int kMaxElapsedMs = 65535;
inline constexpr int64_t kMsPerDay = 86'400'000;

// Milliseconds since midnight UTC, read from the system clock.
int64_t UtcMsSinceMidnight();

// Whether the window swallows a key message instead of dispatching it:
// Escape and Return never close or confirm the dialog, and F10 never opens
// its menu. Applies to every key message, recording or not.
bool FinalFilterConsumes(int message, int key);

// All on the window thread. While recording, the window's global key
// capture delivers its events here (posted to the window thread, as
// kWmKeyDown / kWmKeyUp with the Windows virtual-key code).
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
  // message the window thread takes. Returns true when the message is
  // consumed, false when it goes on to normal dispatch.
  bool PreTranslateKey(int message, int key);

  // Milliseconds since the previous call, across midnight, at most 65535.
  int ElapsedMs();

 private:
  void Capture(int message, int key);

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
  int lastMessage_ = 0;
  int lastKey_ = 0;
  int64_t lastEventTime_ = 0;
};

}  // namespace velmora
