// The keyboard layout the desktop uses now, shared by synthetic input and
// macro recording: one owner of it, fed by the LayoutSource chosen at start
// and following its changes, so that the next key after a layout switch
// goes out (and records) by the new layout.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/keyboard_layout.h"
#include "platform/linux/layout_key_map.h"

namespace velmora {

class ActiveLayout {
 public:
  // The US places, with no source: what a desktop that tells no layout gets.
  ActiveLayout() = default;
  ~ActiveLayout();
  ActiveLayout(const ActiveLayout&) = delete;
  ActiveLayout& operator=(const ActiveLayout&) = delete;

  // Asks the sources in order, keeps the first that tells the layout in use
  // and follows its changes; logs which one it is, or, where none tells,
  // that keys go out at their US places. Call once, before the layout is
  // shared with other threads.
  void Follow(std::vector<std::unique_ptr<LayoutSource>> sources);

  // Any thread. The key a virtual key goes out as (LayoutKeyMap::EvdevKey).
  uint16_t EvdevKey(uint8_t virtualKey, bool extended) const;
  // Any thread. The virtual key a key records as (LayoutKeyMap::VirtualKey).
  uint8_t VirtualKey(unsigned code) const;
  // Any thread: the layout in force now, as a whole.
  LayoutKeyMap keys() const;
  // Any thread: its name, "us" until a source told another.
  std::string name() const;

  // Any thread (a source's own): takes a new layout; logged when it moves
  // keys otherwise than the last one, or has another name.
  void Use(const KeyboardLayout& layout);

 private:
  mutable std::mutex mutex_;
  LayoutKeyMap keys_;        // under mutex_
  std::string name_ = "us";  // under mutex_
  // Set by Follow once the first layout is logged; read by Use, on the
  // source's thread, to log the changes after it.
  std::atomic<bool> followed_{false};
  // Last, so that it is destroyed first: its thread calls Use.
  std::unique_ptr<LayoutSource> source_;
};

}  // namespace velmora
