// Keeps Xlib protocol errors on Velmora's own X connections from ending the
// process. Xlib's default error handler prints the error and exits; a device
// unplugged between listing it and setting its property, or a key mapping
// changed under us, must not take the driver down.
#pragma once

typedef struct _XDisplay Display;

namespace velmora {

// From now on, protocol errors on `display` are dropped (every request the
// bindings send is one they can do without). Errors on other connections go
// to the handler installed before the first call, or to Xlib's default. The
// process-wide handler is installed on the first call; call it on the thread
// that opens the connection, before the connection is used elsewhere.
void IgnoreX11ErrorsOn(Display* display);

// Before XCloseDisplay: `display` is no longer ours.
void StopIgnoringX11ErrorsOn(Display* display);

}  // namespace velmora
