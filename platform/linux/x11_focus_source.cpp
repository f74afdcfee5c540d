#include "platform/linux/x11_focus_source.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/linux/x11_error_trap.h"

namespace velmora {
namespace {

// Titles beyond this are cut: rules match a part of the title, and a
// client's property must not cost the driver unbounded memory.
constexpr long kMaxPropertyLongs = 4096;

struct Atoms {
  Atom activeWindow;
  Atom wmName;
  Atom wmPid;
  Atom utf8String;
};

// The property's items as bytes (format 8) or the first CARDINAL/WINDOW
// (format 32); nullopt when the window or the property is gone.
std::optional<std::string> ReadText(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, kMaxPropertyLongs, False, type, &actualType, &format,
                         &items, &after, &data) != Success) {
    return std::nullopt;
  }
  std::optional<std::string> text;
  if (data != nullptr && actualType == type && format == 8)
    text.emplace(reinterpret_cast<char*>(data), items);
  if (data != nullptr) XFree(data);
  return text;
}

std::optional<unsigned long> ReadNumber(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &items, &after,
                         &data) != Success) {
    return std::nullopt;
  }
  std::optional<unsigned long> value;
  // Xlib hands 32-bit items as longs.
  if (data != nullptr && actualType == type && format == 32 && items == 1) {
    value = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return value;
}

Window ActiveWindow(Display* display, const Atoms& atoms) {
  return static_cast<Window>(
      ReadNumber(display, DefaultRootWindow(display), atoms.activeWindow, XA_WINDOW).value_or(None));
}

std::string Title(Display* display, Window window, const Atoms& atoms) {
  if (auto title = ReadText(display, window, atoms.wmName, atoms.utf8String)) return *title;
  // WM_NAME is Latin-1 (STRING) by the ICCCM; COMPOUND_TEXT titles are
  // rare enough to leave unread.
  const std::optional<std::string> latin1 = ReadText(display, window, XA_WM_NAME, XA_STRING);
  std::string utf8;
  if (latin1) {
    for (const unsigned char c : *latin1) {
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
  return utf8;
}

FocusedApplication Describe(Display* display, Window window, const Atoms& atoms) {
  FocusedApplication app;
  if (window == None) return app;
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) != 0) {
    if (hint.res_class != nullptr) app.appId = hint.res_class;
    if (hint.res_name != nullptr) app.instanceName = hint.res_name;
    if (hint.res_class != nullptr) XFree(hint.res_class);
    if (hint.res_name != nullptr) XFree(hint.res_name);
  }
  app.title = Title(display, window, atoms);
  app.pid = static_cast<uint32_t>(ReadNumber(display, window, atoms.wmPid, XA_CARDINAL).value_or(0));
  return app;
}

}  // namespace

X11FocusSource::X11FocusSource(const char* displayName) : displayName_(displayName) {}

X11FocusSource::~X11FocusSource() {
  if (thread_.joinable()) {
    stopRequested_ = true;
    wakePipe_.Wake();
    thread_.join();
  }
  if (display_ != nullptr) {
    StopIgnoringX11ErrorsOn(display_);
    XCloseDisplay(display_);
  }
}

bool X11FocusSource::Watch(Callback onChange) {
  if (display_ != nullptr || !onChange) return false;
  display_ = XOpenDisplay(displayName_);
  if (display_ == nullptr) return false;
  // A window closes between the focus change and the reads of its
  // properties; those reads then fail with BadWindow, which must not end
  // the driver.
  IgnoreX11ErrorsOn(display_);
  XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
  XSync(display_, False);
  if (!wakePipe_.Open()) return false;
  thread_ = std::thread([this, onChange = std::move(onChange)] { Run(onChange); });
  return true;
}

void X11FocusSource::Run(Callback onChange) {
  const Atoms atoms{XInternAtom(display_, "_NET_ACTIVE_WINDOW", False),
                    XInternAtom(display_, "_NET_WM_NAME", False), XInternAtom(display_, "_NET_WM_PID", False),
                    XInternAtom(display_, "UTF8_STRING", False)};
  Window active = None;
  std::optional<FocusedApplication> reported;
  const auto follow = [&] {
    const Window now = ActiveWindow(display_, atoms);
    if (now != active) {
      // Title changes of the window in front only: a client's other
      // windows retitling themselves wake nobody.
      if (active != None) XSelectInput(display_, active, NoEventMask);
      if (now != None) XSelectInput(display_, now, PropertyChangeMask);
      active = now;
    }
    FocusedApplication app = Describe(display_, active, atoms);
    if (reported != app) {
      reported = app;
      onChange(app);
    }
  };
  follow();
  std::array<pollfd, 2> fds{{{ConnectionNumber(display_), POLLIN, 0}, {wakePipe_.fd(), POLLIN, 0}}};
  while (!stopRequested_) {
    bool changed = false;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != PropertyNotify) continue;
      const XPropertyEvent& property = event.xproperty;
      if (property.window == DefaultRootWindow(display_)) {
        changed |= property.atom == atoms.activeWindow;
      } else if (property.window == active) {
        changed |=
            property.atom == atoms.wmName || property.atom == XA_WM_NAME || property.atom == XA_WM_CLASS;
      }
    }
    // A burst (focus and title set together) is read once.
    if (changed) follow();
    if (stopRequested_) break;
    // follow's replies may have brought events along into Xlib's queue, where
    // poll on the socket cannot see them: they would wait for the next event.
    if (XQLength(display_) > 0) continue;
    // A dead connection (server gone) ends the thread: the last focus stays.
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) break;
  }
}

}  // namespace velmora
