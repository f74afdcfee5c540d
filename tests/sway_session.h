// A real sway 1.7 on its headless backend in a private session
// (DesktopSession), with foot terminals as its clients and swaymsg to move
// the focus (sway has no input devices here). sway refuses to run as root:
// it runs as nobody, in folders handed to nobody, and root drives it. Start
// it once per test program.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/desktop_session.h"

namespace velmora::testing {

class SwaySession {
 public:
  // Empty when everything the session needs is installed and this process
  // can arrange the user sway runs as (root); else why not, for the skip
  // message.
  static std::string MissingComponents();

  // Starts sway and waits for its IPC socket and its Wayland socket. On
  // failure, error says why, with sway's log.
  bool Start(std::string& error);

  // A foot terminal with this app_id (and the title "<appId> title"), once
  // sway lists it; pid gets its process id.
  bool StartClient(const std::string& appId, pid_t* pid = nullptr);

  // swaymsg on this sway's socket.
  CommandResult Msg(std::vector<std::string> arguments) const;

  // The Wayland socket's name, in the session's runtime folder.
  const std::string& waylandDisplay() const { return waylandDisplay_; }
  DesktopSession& session() { return session_; }

 private:
  DesktopSession session_;
  std::string swaySocket_;
  std::string waylandDisplay_;
};

}  // namespace velmora::testing
