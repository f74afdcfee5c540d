#include "platform/linux/x11_error_trap.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace velmora {
namespace {

std::mutex gMutex;
std::vector<Display*> gOwnDisplays;        // guarded by gMutex
XErrorHandler gPreviousHandler = nullptr;  // written once, under gMutex, before any use

int HandleError(Display* display, XErrorEvent* event) {
  XErrorHandler previous = nullptr;
  {
    std::lock_guard lock(gMutex);
    if (std::find(gOwnDisplays.begin(), gOwnDisplays.end(), display) != gOwnDisplays.end()) return 0;
    previous = gPreviousHandler;
  }
  // Someone else's connection: behave as if we were not here. A null previous
  // handler cannot happen (XSetErrorHandler returns the default one), but if
  // it did, dropping the error is the safe choice.
  return previous != nullptr ? previous(display, event) : 0;
}

}  // namespace

void IgnoreX11ErrorsOn(Display* display) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    std::lock_guard lock(gMutex);
    gPreviousHandler = XSetErrorHandler(HandleError);
  });
  std::lock_guard lock(gMutex);
  gOwnDisplays.push_back(display);
}

void StopIgnoringX11ErrorsOn(Display* display) {
  std::lock_guard lock(gMutex);
  std::erase(gOwnDisplays, display);
}

}  // namespace velmora
