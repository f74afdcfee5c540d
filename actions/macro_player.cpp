/*
 * Sends the events of a macro record to the sink and keeps a list of what is still down. Play
 * walks the record, Send emits each event and updates held_, and waitUntil_ paces the timeline
 * between events. A stop and a normal end both leave the loops towards ReleaseHeld, which empties
 * the list through Send.
 */
#include "actions/macro_player.h"

#include <algorithm>

#include "actions/virtual_keys.h"
#include "device/handover.h"

namespace velmora {
namespace {

constexpr uint8_t kExtendedKeys[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2C,
                                     0x2D, 0x2E, 0x5B, 0x5D, 0x6F, 0x90, 0xA1, 0xA3, 0xA5};

// Every key code from 242 up plays the middle button.
uint8_t HeldCode(uint8_t key) {
  return key >= kKeyMiddleButton ? kKeyMiddleButton : key;
}

}  // namespace

uint32_t Repetitions(const MacroRecord& record, int32_t macroMode) {
  return macroMode == kMacroModeHold ? kRepeatUntilStopped : PlayCount(record);
}

bool IsExtendedKey(uint8_t virtualKey) {
  return std::ranges::find(kExtendedKeys, virtualKey) != std::end(kExtendedKeys);
}

uint8_t MacroScanCode(uint8_t virtualKey) {
  // Print Screen and Pause are sent with the scan codes of the keys they
  // share a key cap with; the table gives SysRq for the first and nothing
  // usable for the second.
  switch (virtualKey) {
    case kVkPrintScreen: return 0x37;
    case kVkPause: return 0x45;
    case kVkLeftWindows: return 0x5B;
    default: return VirtualKeyToScanCode(virtualKey);
  }
}

MacroPlayer::MacroPlayer(InputSink& sink, std::function<bool(Clock::time_point)> waitUntil,
                         std::function<bool()> stopRequested)
    : sink_(sink), waitUntil_(std::move(waitUntil)), stopRequested_(std::move(stopRequested)) {}

void MacroPlayer::Send(uint8_t key, bool press) {
  if (key >= kFirstMouseButtonKey) {
    MouseButtonEvent event;
    if (key == kKeyLeftButton) {
      event = press ? MouseButtonEvent::kLeftDown : MouseButtonEvent::kLeftUp;
    } else if (key == kKeyRightButton) {
      event = press ? MouseButtonEvent::kRightDown : MouseButtonEvent::kRightUp;
    } else {
      event = press ? MouseButtonEvent::kMiddleDown : MouseButtonEvent::kMiddleUp;
    }
    sink_.MouseButton(event);
  } else {
    const uint32_t flags = (IsExtendedKey(key) ? kKeyEventExtended : 0) | (press ? 0 : kKeyEventKeyUp);
    sink_.KeyEvent(key, MacroScanCode(key), flags);
  }
  // Folding makes a press with code 245 and a release with 250 meet on the same entry, 242.
  // Unfolded, the press would stay listed and be released a second time at the end.
  const uint8_t code = HeldCode(key);
  // Erasing first keeps each code in the list once. Pressing A, B and A again leaves B, A, so A is
  // released first.
  std::erase(held_, code);
  if (press) held_.push_back(code);
}

// Ends because each release erases its code from held_.
void MacroPlayer::ReleaseHeld() {
  while (!held_.empty()) Send(held_.back(), false);
}

MacroPlayer::Outcome MacroPlayer::Play(const MacroRecord& record, uint32_t repetitions) {
  held_.clear();
  // eventCount is a byte and the record has 255 slots: it never reaches past them.
  const std::size_t events = std::min<std::size_t>(record.eventCount, kMacroEventSlots);
  Outcome outcome = Outcome::kFinished;
  Clock::time_point due = Clock::now();
  for (uint32_t repetition = 0; repetition < repetitions && outcome == Outcome::kFinished; ++repetition) {
    for (std::size_t k = 0; k < events; ++k) {
      const MacroEvent& event = record.events[k];
      if (event.action == kActionPress) Send(event.key, true);
      if (event.action == kActionRelease) Send(event.key, false);
      // Delays of 10 and 20 ms put the events at 0, 10 and 30 ms from the start. The delay after
      // the last event also runs, and separates one repetition from the next.
      due += std::chrono::milliseconds(record.delayAfter[k]);
      if (!waitUntil_(due) || stopRequested_()) {
        outcome = Outcome::kStopped;
        break;
      }
    }
    // A record without events never enters the inner loop, so this check is the one that can stop
    // its repetitions.
    if (outcome == Outcome::kFinished && stopRequested_()) outcome = Outcome::kStopped;
  }
  ReleaseHeld();
  return outcome;
}

}  // namespace velmora
