// Plays a macro record as synthetic key and mouse-button events, with the
// record's waits, until it ends or a stop is asked for. Whatever the macro
// pressed and had not released when it is stopped is released then, so that
// a stopped macro never leaves a modifier or a button held down.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "macros/macro_record.h"
#include "platform/input_sink.h"

namespace velmora {

// The number of plays: 100000 in a non-zero macro mode (the release or a
// further press ends it), otherwise the record's own count (PlayCount).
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

  // pause(ms) waits and returns false when the executor itself is stopping;
  // stopRequested() is asked after every event and every repetition. Both are
  // called on the playing thread.
  MacroPlayer(InputSink& sink, std::function<bool(std::chrono::milliseconds)> pause,
              std::function<bool()> stopRequested);

  // Plays record repetitions times. On a stop (or the executor stopping)
  // releases, in reverse order of pressing, the keys and buttons this
  // playback pressed and has not released, and returns kStopped. A macro that
  // ends by itself is left as it is.
  Outcome Play(const MacroRecord& record, uint32_t repetitions);

 private:
  void Send(uint8_t key, bool press);
  void ReleaseHeld();

  InputSink& sink_;
  std::function<bool(std::chrono::milliseconds)> pause_;
  std::function<bool()> stopRequested_;
  // Key codes (mouse buttons folded to 240..242) currently held, in order.
  std::vector<uint8_t> held_;
};

}  // namespace velmora
