/*
 * Finds the mouse among the machine's HID collections, opens its read and write collections and
 * hands them to the link as one device. FindMouse drives the search: it enumerates, lets
 * SelectMouseInterfaces choose, logs what was seen, opens what was chosen and attaches the result.
 * The device then works in one of two ways. With a reader, ReadInput blocks in hidapi and cannot
 * be interrupted; without one, WaitForRemoval polls the node and InterruptRead can end it from
 * another thread through a flag under a mutex.
 */
#include "platform/linux/hidapi_device.h"

#include <hidapi.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "device/command_report.h"
#include "device/report_descriptor.h"
#include "platform/log.h"
#include "platform/mouse_search.h"

namespace velmora {
namespace {

// Blocks until a report arrives: the listener has nothing else to do.
constexpr int kBlockingRead = -1;
// A button signal is the report id and the signal byte.
constexpr std::size_t kSignalReportLength = 2;
// How often the removal of a mouse without a read collection is looked for.
constexpr std::chrono::milliseconds kRemovalPoll{500};

// The kernel's limit on a report descriptor.
constexpr std::size_t kMaxDescriptorBytes = 4096;

// hidapi gives its error texts as wide strings. A null text becomes an empty string and each
// character outside ASCII a '?', which is enough for the log and for the search for "disconnected"
// in ReadInput.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// hidapi 0.13 has no call for the report descriptor; hidraw exposes it in
// sysfs beside the node: /dev/hidrawN -> /sys/class/hidraw/hidrawN/device/report_descriptor.
std::vector<uint8_t> ReadSysfsDescriptor(const std::string& nodePath) {
  const std::filesystem::path sysfs = std::filesystem::path("/sys/class/hidraw") /
                                      std::filesystem::path(nodePath).filename() / "device" /
                                      "report_descriptor";
  std::ifstream in(sysfs, std::ios::binary);
  std::vector<uint8_t> bytes;
  char c;
  while (bytes.size() < kMaxDescriptorBytes && in.get(c)) bytes.push_back(static_cast<uint8_t>(c));
  // A file that cannot be opened gives an empty vector, not an error.
  return bytes;
}

std::string Hex4(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Takes four bits at a time, the highest first, so leading zeros are kept: 0x1A2 becomes
  // "0x01A2".
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

std::string CollectionName(const HidInterfaceInfo& entry) {
  return entry.path + " (usage page " + Hex4(entry.usagePage) + ", usage " + Hex4(entry.usage) + ")";
}

// Says in the log what the search saw of the mouse and what will not work
// because of it: without a device the program says only "insert the mouse"
// or "no access", and a mouse that enumerates oddly would otherwise fail in
// silence (its settings never arrive, its buttons do nothing).
void LogMouseSearch(const std::vector<std::optional<HidInterfaceInfo>>& interfaces,
                    const MouseInterfaces& chosen) {
  std::string seen;
  std::size_t mouseCollections = 0;
  for (const auto& entry : interfaces) {
    if (!entry || entry->vendorId != kMouseVendorId || entry->productId != kMouseProductId) continue;
    ++mouseCollections;
    seen += "\n  " + CollectionName(*entry) + ": input reports of " +
            std::to_string(entry->inputReportLength) + " bytes, feature reports of " +
            std::to_string(entry->featureReportLength) + " bytes";
  }
  // Nothing below applies without a mouse. The count of collections in the message tells a machine
  // where the enumeration gave nothing (0) from one that merely lacks this mouse.
  if (!chosen.found) {
    LogInfo(LogCategory::Device, "no HID device with the mouse's ids " + Hex4(kMouseVendorId) + ":" +
                                     Hex4(kMouseProductId) + " among the " +
                                     std::to_string(interfaces.size()) + " HID collections of this machine");
    return;
  }
  LogInfo(LogCategory::Device, "the mouse's collections (" + std::to_string(mouseCollections) + "):" + seen);
  // The index is dereferenced only in the else branch, where it is known to be set. A missing
  // collection and one with too short reports are therefore two separate warnings, and neither
  // stops the search.
  if (!chosen.readInterface) {
    LogWarning(LogCategory::Device, "the mouse has no button-signal collection (usage page " +
                                        Hex4(kReadUsagePage) + ", usage " + Hex4(kVendorUsage) +
                                        "): buttons given a function of the computer will do nothing");
  } else if (const HidInterfaceInfo& read = *interfaces[*chosen.readInterface];
             read.inputReportLength < kSignalReportLength) {
    LogWarning(LogCategory::Device, "the button-signal collection " + CollectionName(read) +
                                        " sends reports of " + std::to_string(read.inputReportLength) +
                                        " bytes, fewer than the " + std::to_string(kSignalReportLength) +
                                        " a button signal needs");
  }
  if (!chosen.writeInterface) {
    LogWarning(LogCategory::Device, "the mouse has no command collection (usage page " +
                                        Hex4(kWriteUsagePage) + ", usage " + Hex4(kVendorUsage) +
                                        "): its settings cannot be written, it keeps the ones it has");
  } else if (const HidInterfaceInfo& write = *interfaces[*chosen.writeInterface];
             write.featureReportLength < kCommandBytes) {
    LogWarning(LogCategory::Device, "the command collection " + CollectionName(write) + " takes reports of " +
                                        std::to_string(write.featureReportLength) +
                                        " bytes, fewer than the " + std::to_string(kCommandBytes) +
                                        " a command needs: the mouse may refuse its settings");
  }
}

}  // namespace

HidapiDevice::HidapiDevice(hid_device_* reader, hid_device_* writer, std::string readerPath,
                           std::string nodePath, std::size_t inputLength, std::size_t featureLength)
    : reader_(reader),
      writer_(writer),
      readerPath_(std::move(readerPath)),
      nodePath_(std::move(nodePath)),
      inputLength_(inputLength),
      featureLength_(featureLength) {}

// The handles are closed without any locking, so no other thread may still be inside ReadInput or
// SendFeature at this point.
HidapiDevice::~HidapiDevice() {
  if (reader_) hid_close(reader_);
  if (writer_) hid_close(writer_);
}

ReadResult HidapiDevice::ReadInput(std::span<uint8_t> buffer) {
  if (!reader_) return ReadResult::kFailed;
  const int n = hid_read_timeout(reader_, buffer.data(), buffer.size(), kBlockingRead);
  if (n > 0) {
    // The rest of the buffer is cleared so that a short report does not leave bytes of an earlier
    // one behind: after 2 bytes into a buffer of 8, bytes 2 to 7 are zero.
    std::fill(buffer.begin() + n, buffer.end(), uint8_t{0});
    return ReadResult::kReport;
  }
  // A blocking hidraw read of a removed mouse fails with EIO, and the node
  // leaves /dev right after; hidapi's own poll path says "disconnected".
  // Until the node has gone, the failure counts as a passing one.
  const std::string why = Narrow(hid_error(reader_));
  if (why.find("disconnected") != std::string::npos || !std::filesystem::exists(readerPath_)) {
    return ReadResult::kGone;
  }
  return ReadResult::kFailed;
}

ReadResult HidapiDevice::WaitForRemoval() {
  std::unique_lock lock(interruptMutex_);
  for (;;) {
    // The flag is tested before the first wait and again after each wake, under the mutex. An
    // interrupt that comes before this method is entered is thus not lost, and a spurious wake
    // does no harm. Clearing the flag makes one interrupt end one wait; several that arrive before
    // it is seen count as one.
    if (interruptPending_) {
      interruptPending_ = false;
      return ReadResult::kInterrupted;
    }
    std::error_code error;
    // Only a lookup that succeeds and finds no node counts as removal; one that fails with an
    // error is tried again at the next poll. With an empty nodePath there is nothing to watch, and
    // only an interrupt ends the wait.
    if (!nodePath_.empty() && !std::filesystem::exists(nodePath_, error) && !error) return ReadResult::kGone;
    // Releases the mutex while it sleeps, which lets InterruptRead set the flag. The wake then
    // comes at once instead of after the rest of the 500 ms.
    interruptWake_.wait_for(lock, kRemovalPoll);
  }
}

bool HidapiDevice::InterruptRead() {
  // Leaves the flag alone when a reader is open, as ReadInput does not look at it.
  if (reader_) return false;
  {
    std::lock_guard lock(interruptMutex_);
    interruptPending_ = true;
  }
  interruptWake_.notify_all();
  return true;
}

bool HidapiDevice::SendFeature(std::span<const uint8_t> report) {
  if (!writer_) return false;
  // hidapi returns the number of bytes sent, or -1 on failure, so anything but the full length is
  // a failure. It takes the first byte of the report as the report id, which the caller must have
  // put there.
  return hid_send_feature_report(writer_, report.data(), report.size()) == static_cast<int>(report.size());
}

std::vector<std::optional<HidInterfaceInfo>> EnumerateHidInterfaces() {
  std::vector<std::optional<HidInterfaceInfo>> interfaces;
  // A failed start of hidapi looks to the caller like a machine without HID devices.
  if (hid_init() != 0) return interfaces;
  // Zero for both ids is hidapi's wildcard: it lists the devices of every vendor.
  hid_device_info* all = hid_enumerate(0, 0);
  std::map<std::string, std::vector<CollectionReports>> descriptors;
  for (const hid_device_info* info = all; info; info = info->next) {
    HidInterfaceInfo entry;
    entry.path = info->path ? info->path : "";
    entry.vendorId = info->vendor_id;
    entry.productId = info->product_id;
    entry.usagePage = info->usage_page;
    entry.usage = info->usage;
    if (entry.vendorId == kMouseVendorId && entry.productId == kMouseProductId) {
      // Collections of one interface share a hidraw path, so the descriptor is read and parsed
      // once for each path and looked up for the collections that follow.
      auto [it, fresh] = descriptors.try_emplace(entry.path);
      if (fresh) it->second = ParseReportDescriptor(ReadSysfsDescriptor(entry.path));
      // One descriptor can describe several collections; the usage page and usage pick the one
      // this entry stands for. Without a match the entry keeps its initial lengths.
      const auto match = std::ranges::find_if(it->second, [&](const CollectionReports& c) {
        return c.usagePage == entry.usagePage && c.usage == entry.usage;
      });
      if (match != it->second.end()) {
        entry.inputReportLength = match->inputReportLength;
        entry.featureReportLength = match->featureReportLength;
      }
    }
    interfaces.emplace_back(std::move(entry));
  }
  hid_free_enumeration(all);
  return interfaces;
}

FindMouseResult FindMouse(DeviceLink& link) {
  const auto interfaces = EnumerateHidInterfaces();
  const MouseInterfaces chosen = SelectMouseInterfaces(interfaces);
  LogMouseSearch(interfaces, chosen);
  FindMouseResult result;
  // The link is not touched here: a device is attached only when the mouse was found.
  if (!chosen.found) return result;
  result.devicePath = chosen.devicePath;

  // An absent index gives null without a warning, as there is nothing to open. When both opens
  // fail, result.detail keeps the first reason, while the log gets both.
  const auto open = [&](const std::optional<std::size_t>& index) -> hid_device* {
    if (!index) return nullptr;
    const std::string& path = (*interfaces[*index]).path;
    hid_device* handle = hid_open_path(path.c_str());
    if (!handle) {
      // There is no handle to ask after a failed open; null asks hidapi for its last error outside
      // any device.
      const std::string why = Narrow(hid_error(nullptr));
      LogWarning(LogCategory::Device, "cannot open the mouse's " + path + ": " + why);
      if (result.detail.empty()) result.detail = why;
    }
    return handle;
  };
  hid_device* reader = open(chosen.readInterface);
  hid_device* writer = open(chosen.writeInterface);
  // A collection the mouse does not have is no failure, only one that was chosen and did not open.
  // With no read collection and an opened writer this is true; with a reader that failed it is
  // false even if the writer opened.
  const bool allOpened = (!chosen.readInterface || reader) && (!chosen.writeInterface || writer);
  // On Linux a collection that is listed but cannot be opened almost always
  // means the hidraw node belongs to root: the udev rule is missing.
  result.status = allOpened ? MouseSearch::kFound : MouseSearch::kNoAccess;

  const std::size_t inputLength =
      chosen.readInterface ? interfaces[*chosen.readInterface]->inputReportLength : 0;
  const std::size_t featureLength =
      chosen.writeInterface ? interfaces[*chosen.writeInterface]->featureReportLength : 0;
  const std::string readerPath = chosen.readInterface ? interfaces[*chosen.readInterface]->path : "";
  const std::string writerPath = chosen.writeInterface ? interfaces[*chosen.writeInterface]->path : "";
  if (allOpened) {
    LogInfo(LogCategory::Device, "mouse " + Hex4(kMouseVendorId) + ":" + Hex4(kMouseProductId) +
                                     " found: reading " + readerPath + ", writing " + writerPath);
  }
  // Attached in the kNoAccess case too, with null for what did not open; canRead and canWrite tell
  // which half works. The device owns both handles from here and closes them.
  link.Attach(std::make_unique<HidapiDevice>(reader, writer, readerPath, chosen.devicePath, inputLength,
                                             featureLength),
              chosen.devicePath);
  return result;
}

}  // namespace velmora
