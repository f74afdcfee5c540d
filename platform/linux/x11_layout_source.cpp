/*
 * Reads the letters and name of the layout in force on an X server, and reports later changes from
 * a thread. Read opens the connection on first use and keeps it; Watch needs that connection,
 * subscribes to keymap and group events on it and starts Run, which calls ReadLayout again after
 * each burst. From then on the thread uses the connection, so Read belongs before Watch. The
 * destructor joins the thread before closing the connection under it.
 */
#include "platform/linux/x11_layout_source.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/evdev_key_table.h"
#include "platform/linux/layout_key_map.h"
#include "platform/linux/x11_error_trap.h"
#include "platform/linux/x11_key_map.h"

namespace velmora {

// Keeps the pointer, not a copy, so the caller's string has to live until Read has opened the
// display.
X11LayoutSource::X11LayoutSource(const char* displayName) : displayName_(displayName) {}

X11LayoutSource::~X11LayoutSource() {
  if (thread_.joinable()) {
    // The flag is set before the wake-up, so the thread finds it set when poll returns and leaves
    // its loop.
    stopRequested_ = true;
    wakePipe_.Wake();
    thread_.join();
  }
  if (display_ != nullptr) {
    StopIgnoringX11ErrorsOn(display_);
    XCloseDisplay(display_);
  }
}

std::optional<KeyboardLayout> X11LayoutSource::Read() {
  if (display_ == nullptr) {
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    // On failure display_ stays null, so the next Read tries to connect again.
    display_ = XkbOpenDisplay(displayName_, &eventBase, &errorBase, &major, &minor, &opcode);
    if (display_ == nullptr) return std::nullopt;
    IgnoreX11ErrorsOn(display_);
  }
  return ReadLayout();
}

std::optional<KeyboardLayout> X11LayoutSource::ReadLayout() {
  if (!UsesEvdevKeycodes(display_)) return std::nullopt;
  XkbStateRec state{};
  if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return std::nullopt;
  // Read afresh rather than through Xlib's copy, which follows only the
  // changes this connection has processed.
  XkbDescPtr keyboard = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
  if (keyboard == nullptr) return std::nullopt;
  KeyboardLayout layout;
  for (unsigned keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
    const unsigned groups = XkbKeyNumGroups(keyboard, keycode);
    // A key with no groups has no symbols and would make the modulo below divide by zero; a
    // keycode under the offset would wrap the unsigned index.
    if (groups == 0 || keycode < kXkbKeycodeOffset) continue;
    // A key may have fewer groups than the keymap, so the group wraps: with group 1 in force, a
    // key with one group gives 1 % 1 = 0. Keycode 38 then fills letters[30].
    const KeySym keysym = XkbKeySymEntry(keyboard, keycode, 0, state.group % groups);
    layout.letters[keycode - kXkbKeycodeOffset] = LetterOfKeysym(static_cast<uint32_t>(keysym));
  }
  if (XkbGetNames(display_, XkbGroupNamesMask, keyboard) == Success && keyboard->names != nullptr &&
      keyboard->names->groups[state.group] != None) {
    if (char* name = XGetAtomName(display_, keyboard->names->groups[state.group]); name != nullptr) {
      layout.name = name;
      XFree(name);
    }
  }
  // XKB counts groups from 0 and the fallback name from 1, so group 0 reads as "group 1".
  if (layout.name.empty()) layout.name = "group " + std::to_string(state.group + 1);
  XkbFreeKeyboard(keyboard, 0, True);
  return layout;
}

bool X11LayoutSource::Watch(Callback onChange) {
  if (display_ == nullptr || thread_.joinable()) return false;
  constexpr unsigned int kKeymapEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
  XkbSelectEvents(display_, XkbUseCoreKbd, kKeymapEvents, kKeymapEvents);
  // Only group changes are selected; otherwise each press of a modifier would wake the thread and
  // cause a new read.
  XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
  // Sends the selections and waits for the server to handle them, so changes made after Watch
  // returns are reported.
  XSync(display_, False);
  if (!wakePipe_.Open()) return false;
  thread_ = std::thread([this, onChange = std::move(onChange)] { Run(onChange); });
  return true;
}

void X11LayoutSource::Run(Callback onChange) {
  std::array<pollfd, 2> fds{{{ConnectionNumber(display_), POLLIN, 0}, {wakePipe_.fd(), POLLIN, 0}}};
  while (!stopRequested_) {
    // Every event selected announces a change of keymap or group; a burst
    // of them (xmodmap changes keys one by one) is read as one.
    bool changed = false;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      changed = true;
    }
    if (changed) {
      // A failed read makes no call, so the receiver keeps the layout it has.
      if (const std::optional<KeyboardLayout> layout = ReadLayout()) onChange(*layout);
    }
    if (stopRequested_) break;
    // A dead connection (server gone) ends the thread: the last layout stays.
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) break;
  }
}

}  // namespace velmora
