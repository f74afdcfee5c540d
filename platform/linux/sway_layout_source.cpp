/*
 * Asks sway over its IPC socket for the active keyboard layout, compiles it into a KeyboardLayout
 * and reports it again after input events. Read opens a connection for each question and closes
 * it, while Watch keeps one of its own for the subscription, so answers and events do not mix on
 * one socket. Watch hands that socket to the thread in Run, which uses an event only as a cue to
 * call Read. The destructor stops the thread through a flag and the wake pipe.
 */
#include "platform/linux/sway_layout_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/linux/uinput_input_sink.h"
#include "platform/linux/xkb_layout_letters.h"
#include "platform/log.h"

namespace velmora {
namespace {

// The i3 IPC framing sway speaks: magic, payload length, message type (both
// in the host's byte order), payload.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// 6 bytes of magic (the array has no terminating zero) and two 4-byte numbers make 14.
constexpr std::size_t kHeaderSize = sizeof(kMagic) + 2 * sizeof(uint32_t);
constexpr uint32_t kSubscribe = 2;
constexpr uint32_t kGetInputs = 100;
constexpr uint32_t kInputEvent = 0x80000015;
// A reply larger than this is no answer of sway's.
constexpr uint32_t kMaxPayload = 16 * 1024 * 1024;
// sway answers at once; a stuck compositor must not hold up the driver.
constexpr int kAnswerTimeoutSeconds = 2;

struct Message {
  uint32_t type = 0;
  std::string payload;
};

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// False on end of stream, on an error and when the receive timeout runs out. Part of a message may
// be consumed by then, so the callers give up the connection.
bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool Send(int fd, uint32_t type, std::string_view payload) {
  const auto length = static_cast<uint32_t>(payload.size());
  std::string message(kMagic, sizeof(kMagic));
  message.append(reinterpret_cast<const char*>(&length), sizeof(length));
  message.append(reinterpret_cast<const char*>(&type), sizeof(type));
  message.append(payload);
  return WriteAll(fd, message.data(), message.size());
}

std::optional<Message> Receive(int fd) {
  std::array<char, kHeaderSize> header{};
  if (!ReadAll(fd, header.data(), header.size()) || std::memcmp(header.data(), kMagic, sizeof(kMagic)) != 0)
    return std::nullopt;
  uint32_t length = 0;
  Message message;
  std::memcpy(&length, header.data() + sizeof(kMagic), sizeof(length));
  std::memcpy(&message.type, header.data() + sizeof(kMagic) + sizeof(length), sizeof(message.type));
  // Checked before the resize, so that a wrong length cannot cause a huge allocation.
  if (length > kMaxPayload) return std::nullopt;
  message.payload.resize(length);
  if (!ReadAll(fd, message.payload.data(), length)) return std::nullopt;
  return message;
}

int Connect(const std::string& path) {
  sockaddr_un address{};
  // A path that fills sun_path is refused too: the zeroed address must keep one byte to end the
  // copied string.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  const timeval timeout{kAnswerTimeoutSeconds, 0};
  // The limit holds for each recv, not for a whole message.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> SwayActiveLayoutDescription(std::string_view getInputsAnswer,
                                                       std::string_view preferred) {
  // Without exceptions, malformed JSON gives a discarded value, which is no array either.
  const nlohmann::json inputs = nlohmann::json::parse(getInputsAnswer, nullptr, false);
  if (!inputs.is_array()) return std::nullopt;
  std::string first;
  for (const nlohmann::json& input : inputs) {
    if (!input.is_object() || input.value("type", "") != "keyboard") continue;
    const auto active = input.find("xkb_active_layout_name");
    if (active == input.end() || !active->is_string()) continue;
    // With "French" on the first keyboard and "German" on the preferred one, this returns "German"
    // wherever it stands in the list; without the preferred one the result is "French".
    if (input.value("name", "") == preferred) return active->get<std::string>();
    if (first.empty()) first = active->get<std::string>();
  }
  return first;
}

SwayLayoutSource::SwayLayoutSource(std::string socketPath) : socketPath_(std::move(socketPath)) {}

SwayLayoutSource::~SwayLayoutSource() {
  if (thread_.joinable()) {
    // Set before the wake, so that the woken thread finds the flag and leaves its loop.
    stopRequested_ = true;
    wakePipe_.Wake();
    thread_.join();
  }
}

std::optional<KeyboardLayout> SwayLayoutSource::Read() {
  const int fd = Connect(socketPath_);
  if (fd < 0) return std::nullopt;
  std::optional<Message> answer;
  if (Send(fd, kGetInputs, "")) answer = Receive(fd);
  close(fd);
  if (!answer || answer->type != kGetInputs) return std::nullopt;
  const std::optional<std::string> description =
      SwayActiveLayoutDescription(answer->payload, UinputInputSink::kDeviceName);
  if (!description) return std::nullopt;
  // Counts as a successful read, and is not stored in compiled_.
  if (description->empty()) return KeyboardLayout{"none yet (sway lists no keyboard)", {}};
  if (const auto known = compiled_.find(*description); known != compiled_.end()) return known->second;
  const std::optional<XkbLayoutName> name = XkbLayoutOfDescription(*description);
  if (!name) {
    LogWarning(LogCategory::Platform,
               "sway's keyboard layout \"" + *description + "\" is none that xkeyboard-config describes");
    return std::nullopt;
  }
  std::optional<KeyboardLayout> layout = CompileXkbLayout(*name);
  if (!layout) return std::nullopt;
  layout->name = *description + " (" + layout->name + ")";
  // Stored under sway's description with the combined name. Failures are not stored, so they are
  // looked up anew.
  compiled_.emplace(*description, *layout);
  return layout;
}

bool SwayLayoutSource::Watch(Callback onChange) {
  // A thread that ended by itself stays joinable, so Watch succeeds at most once per object.
  if (thread_.joinable()) return false;
  const int fd = Connect(socketPath_);
  if (fd < 0) return false;
  std::optional<Message> answer;
  if (Send(fd, kSubscribe, R"(["input"])")) answer = Receive(fd);
  if (!answer || answer->type != kSubscribe || !wakePipe_.Open()) {
    close(fd);
    return false;
  }
  // Events come whenever sway has them: the subscription waits without end.
  const timeval none{0, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof(none));
  // From here the thread owns the socket; Run closes it.
  thread_ = std::thread([this, fd, onChange = std::move(onChange)] { Run(fd, onChange); });
  return true;
}

void SwayLayoutSource::Run(int socket, Callback onChange) {
  std::array<pollfd, 2> fds{{{socket, POLLIN, 0}, {wakePipe_.fd(), POLLIN, 0}}};
  while (!stopRequested_) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A closed connection also sets revents, and Receive then fails and ends the loop.
    if (stopRequested_ || fds[0].revents == 0) continue;
    // sway gone: the last layout stays.
    const std::optional<Message> event = Receive(socket);
    if (!event) break;
    // The payload is already read, so the next Receive starts at a header.
    if (event->type != kInputEvent) continue;
    // The event names one device; which one counts is decided as at the
    // start, from the whole list.
    if (const std::optional<KeyboardLayout> layout = Read()) onChange(*layout);
  }
  close(socket);
}

}  // namespace velmora
