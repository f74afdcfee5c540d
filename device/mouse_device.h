// The mouse as the driver sees it: a read side (the vendor collection that
// reports button signals as input reports) and a write side (the vendor
// collection that takes command feature reports). Implementations:
// HidapiDevice (the real mouse through hidraw) and SimulatedMouse (sim/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

enum class ReadResult {
  kReport,       // one input report is in the buffer
  kFailed,       // nothing read this time; the caller may try again
  kGone,         // the mouse was removed; every later read gives kGone too
  kInterrupted,  // InterruptRead woke the reader
};

class MouseDevice {
 public:
  virtual ~MouseDevice() = default;

  // Whether the read / write collection was opened. A side that is not open
  // fails every call on it.
  virtual bool canRead() const = 0;
  virtual bool canWrite() const = 0;

  // Report lengths as the collections declare them, report id byte included.
  virtual std::size_t inputReportLength() const = 0;
  virtual std::size_t featureReportLength() const = 0;

  // Blocks until the mouse sends an input report, the mouse goes away or
  // InterruptRead is called. Fills at most buffer.size() bytes (zero-filling
  // the rest). Called by the input listener's thread only.
  virtual ReadResult ReadInput(std::span<uint8_t> buffer) = 0;

  // For a mouse whose read collection is not open: blocks until the mouse
  // goes away (kGone) or InterruptRead is called (kInterrupted), so that its
  // removal is seen however it was opened. Called by the input listener's
  // thread only.
  virtual ReadResult WaitForRemoval() = 0;

  // Makes the current or the next ReadInput or WaitForRemoval return
  // kInterrupted; false when the implementation cannot wake a blocked read
  // (HidapiDevice with a read collection: its reader then ends with the
  // process). Any thread.
  virtual bool InterruptRead() = 0;

  // Sends one feature report (byte 0 the report id). False when it was not
  // delivered. Callers serialise their sends (DeviceLink does).
  virtual bool SendFeature(std::span<const uint8_t> report) = 0;
};

}  // namespace velmora
