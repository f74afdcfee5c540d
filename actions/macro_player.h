// Plays a macro record as synthetic key and mouse-button events, with the
// record's waits, until it ends or a stop is asked for. Whatever the playback
// pressed and has not released when it ends, for whatever reason, is released
// then: on X a key or button the synthetic device holds stays down until that
// device releases it, whatever the user does on the real keyboard.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "macros/macro_record.h"
#include "platform/input_sink.h"

namespace velmora {

// The number of plays: 100000 in macro mode 1 (the release ends it),
// otherwise the record's own count (PlayCount).
inline constexpr uint32_t kRepeatUntilStopped = 100000;
uint32_t Repetitions(const MacroRecord& record, int32_t macroMode);

// Page Up/Down, End, Home, the arrows, Print Screen, Insert, Delete, left
// Windows, Applications, numeric-pad divide, Num Lock and the right-hand
// Shift, Ctrl and Alt go out as extended keys.
bool IsExtendedKey(uint8_t virtualKey);

// The scan code sent with a macro key: Print Screen 0x37, Pause 0x45, left
// Windows 0x5B, every other key its mapped scan code.
uint8_t MacroScanCode(uint8_t virtualKey);

class MacroPlayer {
 public:
  enum class Outcome { kFinished, kStopped };
  using Clock = std::chrono::steady_clock;

  // waitUntil(due) waits until the steady clock reaches due and returns
  // false, as soon as it can, when a stop is asked for or the executor is
  // stopping; stopRequested() is asked after every event and every
  // repetition. Both are called on the playing thread.
  MacroPlayer(InputSink& sink, std::function<bool(Clock::time_point)> waitUntil,
              std::function<bool()> stopRequested);

  // Plays record repetitions times on one timeline: each event is due at the
  // previous event's due time plus that event's wait, so a wait that ends
  // late shortens the next one and lateness never adds up. At the end, on a
  // stop as when it finishes, releases in reverse order of pressing the keys
  // and buttons this playback pressed and has not released. kStopped when a
  // stop (or the executor stopping) ended it early.
  Outcome Play(const MacroRecord& record, uint32_t repetitions);

 private:
  void Send(uint8_t key, bool press);
  void ReleaseHeld();

  InputSink& sink_;
  std::function<bool(Clock::time_point)> waitUntil_;
  std::function<bool()> stopRequested_;
  // Key codes (mouse buttons folded to 240..242) currently held, in order.
  std::vector<uint8_t> held_;
};

}  // namespace velmora
