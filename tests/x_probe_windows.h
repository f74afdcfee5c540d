// X windows of a test's own on a desktop's XWayland, with the class,
// instance, title and pid (WM_CLASS, WM_NAME and _NET_WM_NAME, _NET_WM_PID
// with WM_CLIENT_MACHINE) a window manager reads: probes whose focus a test
// moves through the desktop. They need no event handling: they advertise no
// protocol the window manager would ping.
//
// Include it after every other header: Xlib defines macros (None, Bool,
// Status) that Qt and GoogleTest use as names.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <string>

namespace velmora::testing {

class XProbeWindows {
 public:
  explicit XProbeWindows(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~XProbeWindows() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  Window Open(const std::string& className, const std::string& instance, const std::string& title) {
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0);
    std::string res_name = instance;
    std::string res_class = className;
    XClassHint hint{res_name.data(), res_class.data()};
    XSetClassHint(display_, window, &hint);
    const auto pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    XTextProperty machine{};
    char* hostName = host;
    if (XStringListToTextProperty(&hostName, 1, &machine) != 0) {
      XSetWMClientMachine(display_, window, &machine);
      XFree(machine.value);
    }
    SetTitle(window, title);
    XMapWindow(display_, window);
    XFlush(display_);
    return window;
  }

  void SetTitle(Window window, const std::string& title) {
    XStoreName(display_, window, title.c_str());
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(display_);
  }

 private:
  Display* display_;
};

}  // namespace velmora::testing
