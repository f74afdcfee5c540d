/*
 * Brings up a headless sway under an unprivileged user and drives it from the root test process.
 * Start hands the session's folders over, launches sway and polls the runtime folder until both
 * socket names are known. StartClient and Msg depend on those names, so Start must have succeeded
 * before either is called. StartClient itself goes through Msg to see whether its terminal has
 * appeared in sway's tree.
 */
#include "tests/sway_session.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace velmora::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr char kSwayUser[] = "65534";  // nobody

bool ChownToSwayUser(const fs::path& path) {
  const auto id = static_cast<uid_t>(std::stoul(kSwayUser));
  return chown(path.c_str(), id, static_cast<gid_t>(id)) == 0;
}

}  // namespace

std::string SwaySession::MissingComponents() {
  std::string missing = MissingPrograms({"sway", "swaymsg", "foot", "setpriv"});
  if (geteuid() != 0) missing += std::string(missing.empty() ? "" : ", ") + "root (to run sway as nobody)";
  return missing;
}

bool SwaySession::Start(std::string& error) {
  if (!session_.ok()) {
    error = "no session folders";
    return false;
  }
  std::error_code ignored;
  // Replaces the root folder's mode with 0701: the other user can pass through to the folders
  // inside but cannot list it.
  fs::permissions(session_.root(), fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace,
                  ignored);
  const fs::path config = session_.home() / "sway.conf";
  std::ofstream(config) << "output HEADLESS-1 resolution 1280x800\n";
  if (!ChownToSwayUser(session_.runtimeDir()) || !ChownToSwayUser(session_.home())) {
    error = "cannot hand the session's folders to nobody";
    return false;
  }
  // setpriv switches user and then becomes sway in the same process, so this pid is sway's own and
  // Running follows the compositor.
  const pid_t sway = session_.Spawn(
      {"setpriv", std::string("--reuid=") + kSwayUser, std::string("--regid=") + kSwayUser, "--clear-groups",
       "--", "sway", "-c", config.string()},
      "sway", {{"WLR_BACKENDS", "headless"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WLR_RENDERER", "pixman"}});
  // Up to 500 rounds of 20 ms, about ten seconds, cut short if sway exits.
  for (int i = 0; i < 500 && session_.Running(sway); ++i) {
    for (const auto& entry : fs::directory_iterator(session_.runtimeDir(), ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("sway-ipc.")) swaySocket_ = entry.path().string();
      // The display's lock file shares the prefix: wayland-1 is taken, wayland-1.lock is passed
      // over.
      if (name.starts_with("wayland-") && !name.ends_with(".lock")) waylandDisplay_ = name;
    }
    if (!swaySocket_.empty() && !waylandDisplay_.empty()) return true;
    std::this_thread::sleep_for(20ms);
  }
  error = "sway did not start: " + session_.Log("sway");
  return false;
}

bool SwaySession::StartClient(const std::string& appId, pid_t* pid) {
  const pid_t started = session_.Spawn({"foot", "--app-id=" + appId, "--title=" + appId + " title"}, appId,
                                       {{"WAYLAND_DISPLAY", waylandDisplay_}});
  // Set before the wait, so the caller has the pid even when false is returned.
  if (pid != nullptr) *pid = started;
  for (int i = 0; i < 250 && session_.Running(started); ++i) {
    // The quotes make it match the whole app_id, not the longer title. A second client with an id
    // already listed matches at once.
    if (Msg({"-t", "get_tree"}).output.find("\"" + appId + "\"") != std::string::npos) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

CommandResult SwaySession::Msg(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), {"swaymsg", "-s", swaySocket_});
  return session_.Run(arguments);
}

}  // namespace velmora::testing
