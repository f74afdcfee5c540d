#include "platform/linux/uhid_device.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/log.h"

namespace velmora {
namespace {

constexpr uint16_t kBusUsb = 0x03;  // BUS_USB of linux/input.h
constexpr auto kNodePollInterval = std::chrono::milliseconds(10);

std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// The request is packed: its text fields are filled through a pointer.
void CopyText(void* field, std::size_t capacity, const std::string& text) {
  const std::size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(field, text.data(), n);
  static_cast<char*>(field)[n] = 0;
}

// Every device gets a serial number (HID_UNIQ) of its own, by which its
// hidraw node is told from those of other devices with the same ids.
std::string UniqueSerial() {
  static std::atomic<unsigned> counter{0};
  return "velmora-uhid-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// The hidraw node whose HID device carries this serial, or "" while there is
// none (the kernel adds the device on a worker after UHID_CREATE2).
std::string FindHidrawNode(const std::string& serial) {
  std::error_code ec;
  const std::string wanted = "HID_UNIQ=" + serial;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/hidraw", ec)) {
    std::ifstream uevent(entry.path() / "device" / "uevent");
    std::string line;
    while (std::getline(uevent, line)) {
      if (line != wanted) continue;
      const std::string node = "/dev/" + entry.path().filename().string();
      if (std::filesystem::exists(node, ec)) return node;
    }
  }
  return {};
}

}  // namespace

std::unique_ptr<UhidDevice> UhidDevice::Create(const UhidIdentity& identity, FeatureHandler onFeature,
                                               std::string* error, std::chrono::milliseconds wait) {
  std::string ignored;
  std::string& why = error ? *error : ignored;
  uhid_event create{};
  if (identity.reportDescriptor.size() > sizeof create.u.create2.rd_data) {
    why = "report descriptor longer than the kernel takes";
    return nullptr;
  }
  const int fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    why = ErrnoText("cannot open /dev/uhid");
    return nullptr;
  }
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    why = ErrnoText("eventfd");
    close(fd);
    return nullptr;
  }
  std::unique_ptr<UhidDevice> device(new UhidDevice(fd, wakeFd, std::move(onFeature)));

  const std::string serial = UniqueSerial();
  create.type = UHID_CREATE2;
  CopyText(create.u.create2.name, sizeof create.u.create2.name, identity.name);
  CopyText(create.u.create2.phys, sizeof create.u.create2.phys, "velmora-uhid");
  CopyText(create.u.create2.uniq, sizeof create.u.create2.uniq, serial);
  create.u.create2.rd_size = static_cast<uint16_t>(identity.reportDescriptor.size());
  create.u.create2.bus = kBusUsb;
  create.u.create2.vendor = identity.vendorId;
  create.u.create2.product = identity.productId;
  std::copy(identity.reportDescriptor.begin(), identity.reportDescriptor.end(), create.u.create2.rd_data);
  if (!device->Write(&create, sizeof create)) {
    why = ErrnoText("the kernel refused the device");
    device->destroyed_.store(true);  // it never existed
    return nullptr;
  }
  // The thread answers the kernel's requests from here on: the driver that
  // binds to the device may already ask for reports while it is probed.
  device->thread_ = std::thread([raw = device.get()] { raw->Run(); });

  const auto deadline = std::chrono::steady_clock::now() + wait;
  while ((device->hidrawNode_ = FindHidrawNode(serial)).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      why = "no hidraw node appeared for the device (is the hidraw driver loaded?)";
      return nullptr;
    }
    std::this_thread::sleep_for(kNodePollInterval);
  }
  return device;
}

UhidDevice::UhidDevice(int fd, int wakeFd, FeatureHandler onFeature)
    : fd_(fd), wakeFd_(wakeFd), onFeature_(std::move(onFeature)) {}

UhidDevice::~UhidDevice() {
  Destroy();
  stopping_.store(true);
  const uint64_t one = 1;
  // The eventfd cannot be full: at most one wake is ever written.
  (void)!write(wakeFd_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  close(wakeFd_);
  close(fd_);
}

bool UhidDevice::Write(const void* event, std::size_t size) {
  const ssize_t written = write(fd_, event, size);
  return written == static_cast<ssize_t>(size);
}

bool UhidDevice::SendInput(std::span<const uint8_t> report) {
  uhid_event event{};
  event.type = UHID_INPUT2;
  if (report.size() > sizeof event.u.input2.data) return false;
  event.u.input2.size = static_cast<uint16_t>(report.size());
  std::copy(report.begin(), report.end(), event.u.input2.data);
  std::lock_guard lock(writeMutex_);
  if (destroyed_.load()) return false;
  return Write(&event, sizeof event);
}

void UhidDevice::Destroy() {
  std::lock_guard lock(writeMutex_);
  if (destroyed_.exchange(true)) return;
  uhid_event event{};
  event.type = UHID_DESTROY;
  if (!Write(&event, sizeof event))
    LogWarning(LogCategory::Platform, ErrnoText("uhid: destroying the device"));
}

void UhidDevice::Run() {
  while (!stopping_.load()) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      LogWarning(LogCategory::Platform, ErrnoText("uhid: poll"));
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) {
      if (fds[0].revents != 0) return;  // the uhid file itself failed
      continue;
    }
    uhid_event event{};
    if (read(fd_, &event, sizeof event) <= 0) continue;

    uhid_event reply{};
    switch (event.type) {
      case UHID_SET_REPORT: {
        const auto& request = event.u.set_report;
        const std::size_t size = std::min<std::size_t>(request.size, sizeof request.data);
        // The device has feature reports only: a set of any other kind fails.
        const bool accepted = request.rtype == UHID_FEATURE_REPORT && onFeature_ &&
                              onFeature_(std::span<const uint8_t>(request.data, size));
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = request.id;
        reply.u.set_report_reply.err = accepted ? 0 : EIO;
        break;
      }
      case UHID_GET_REPORT:
        // Nothing is ever read back from the device: every get fails.
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = event.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        break;
      default: continue;  // start, stop, open, close and output need no answer
    }
    std::lock_guard lock(writeMutex_);
    // After the destroy the kernel has failed the request itself.
    if (!destroyed_.load()) (void)Write(&reply, sizeof reply);
  }
}

}  // namespace velmora
