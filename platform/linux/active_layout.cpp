/*
 * Holds the layout in force behind one mutex, so that lookups from other threads see the letters
 * and name of a single layout. Follow takes the first source that can tell a layout and hands it a
 * callback to Use, which swaps in each later change.
 */
#include "platform/linux/active_layout.h"

#include "platform/log.h"

namespace velmora {
namespace {

std::string Described(const std::string& name, const LayoutKeyMap& keys) {
  const std::string moved = keys.MovedLetters();
  return name + (moved.empty() ? " (letters at their US places)" : " (letters moved: " + moved + ")");
}

}  // namespace

ActiveLayout::~ActiveLayout() {
  // The source's thread may be in Use: it is stopped before the rest goes.
  source_.reset();
}

void ActiveLayout::Follow(std::vector<std::unique_ptr<LayoutSource>> sources) {
  std::string tried;
  for (std::unique_ptr<LayoutSource>& source : sources) {
    const std::optional<KeyboardLayout> layout = source->Read();
    tried += (tried.empty() ? "" : ", ") + source->mechanism();
    if (!layout) continue;
    // Applied while followed_ is still false, so Use stays silent and the fuller line below
    // announces the first layout.
    Use(*layout);
    // Set before Watch, whose callback may run on the source's thread at once.
    followed_ = true;
    const bool follows = source->Watch([this](const KeyboardLayout& changed) { Use(changed); });
    LogInfo(LogCategory::Platform,
            "keyboard layout: from " + source->mechanism() + ", " +
                Described(layout->name, LayoutKeyMap(layout->letters)) +
                (follows ? "; following its changes" : "; its changes cannot be followed"));
    // Kept even when Watch fails; the layout read above then stays in force.
    source_ = std::move(source);
    return;
  }
  LogInfo(LogCategory::Platform, "keyboard layout: no source tells it on this desktop" +
                                     (tried.empty() ? std::string() : " (tried " + tried + ")") +
                                     "; keys go out at their places on a US layout");
}

uint16_t ActiveLayout::EvdevKey(uint8_t virtualKey, bool extended) const {
  std::lock_guard lock(mutex_);
  return keys_.EvdevKey(virtualKey, extended);
}

uint8_t ActiveLayout::VirtualKey(unsigned code) const {
  std::lock_guard lock(mutex_);
  return keys_.VirtualKey(code);
}

// Returns a copy, so several lookups can be made against one layout even if a switch happens
// meanwhile.
LayoutKeyMap ActiveLayout::keys() const {
  std::lock_guard lock(mutex_);
  return keys_;
}

std::string ActiveLayout::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void ActiveLayout::Use(const KeyboardLayout& layout) {
  // Built before locking to keep the lock short; the log line below is likewise written after it
  // is released.
  const LayoutKeyMap keys(layout.letters);
  {
    std::lock_guard lock(mutex_);
    if (keys == keys_ && layout.name == name_) return;
    keys_ = keys;
    name_ = layout.name;
  }
  // Sources announce more changes than there are (a repeat setting, a
  // keymap sent again): only a new layout is worth a line.
  if (followed_) LogInfo(LogCategory::Platform, "keyboard layout now " + Described(layout.name, keys));
}

}  // namespace velmora
