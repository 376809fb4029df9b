// The HID transport: finding the controller among the HID devices of the machine and
// moving whole reports to and from it. It knows nothing of commands (device/protocol.h
// builds and reads the payloads).
//
// Two backends implement it: hidapi's hidraw backend for real hardware
// (platform/hid/hidapi/) and the virtual controller (sim/). The entry point of the
// product, the demo or a test creates one and hands it to the program it builds.
//
// Reports are handled whole, as the controller sees them on the wire: byte 0 is the report
// id (0 for this controller), the payload follows. A backend whose system strips the report
// id of unnumbered reports puts it back, so callers always see the same layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/hid/device_change_sink.h"
#include "platform/hid/device_open_failure.h"

namespace torq {

constexpr std::uint16_t kControllerVendorId = 0x1C1A;
constexpr std::uint16_t kControllerProductId = 0x0272;

// One HID device interface present on the machine.
struct HidDeviceInfo {
  std::string path;  // what HidTransport::Open takes
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

// One open HID device. Every call may come from any thread; a backend serialises what
// must be serialised. Once the device has left the bus, reads and writes fail at once.
class HidConnection {
 public:
  virtual ~HidConnection() = default;

  // The device's own identity, read after opening (the attributes of the device).
  [[nodiscard]] virtual std::uint16_t VendorId() const = 0;
  [[nodiscard]] virtual std::uint16_t ProductId() const = 0;
  // The serial number the device reports, in ASCII (other characters as ~XXXX in hex);
  // empty when it has none. Tells two controllers of the same model apart.
  [[nodiscard]] virtual std::string SerialNumber() const { return {}; }

  // Report lengths in bytes, both including the report id byte.
  [[nodiscard]] virtual std::size_t InputReportLength() const = 0;
  [[nodiscard]] virtual std::size_t OutputReportLength() const = 0;

  // Sends one output report (report id first, OutputReportLength bytes; a shorter span is
  // zero-filled). Blocks until the report has left or timeoutMs has passed; true when sent.
  [[nodiscard]] virtual bool WriteReport(std::span<const std::uint8_t> report, int timeoutMs) = 0;

  // Takes the oldest queued input report into report (report id first; bytes beyond
  // InputReportLength are left as they are). Waits at most timeoutMs for one to arrive;
  // false on time-out or when the device is gone.
  [[nodiscard]] virtual bool ReadReport(std::span<std::uint8_t> report, int timeoutMs) = 0;

  // Discards every input report queued for this reader.
  virtual void FlushInputQueue() = 0;

  // The number of input reports the system buffers for this reader. Where the system's
  // queue has a fixed size (hidraw keeps 63), this records the request and changes nothing.
  virtual void SetNumInputBuffers(int count) = 0;
};

// Device arrivals and removals reach one sink for as long as this lives. Destroying it
// stops them: once the destructor has returned, no post is under way and none follows, so
// an owner that destroys it before the sink never has a notice land in a dying sink.
class DeviceChangeWatch {
 public:
  DeviceChangeWatch() = default;
  virtual ~DeviceChangeWatch() = default;
  DeviceChangeWatch(const DeviceChangeWatch&) = delete;
  DeviceChangeWatch& operator=(const DeviceChangeWatch&) = delete;
};

// True when a and b name the same device interface: paths compare without regard to case
// (see HidTransport::Open).
[[nodiscard]] bool SameDevicePath(const std::string& a, const std::string& b);

class HidTransport {
 public:
  virtual ~HidTransport() = default;

  // The present HID device interfaces; vendorId / productId 0 match any.
  [[nodiscard]] virtual std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) = 0;

  // Opens the device at path for reading and writing; nullptr when it cannot be opened.
  // Paths compare without regard to case, as device interface paths do on the system the
  // hot-plug hook was written for (it upper-cases them).
  [[nodiscard]] virtual std::unique_ptr<HidConnection> Open(const std::string& path) = 0;

  // Why Open(path) just failed, as far as the system says: a backend on device nodes tries
  // the node again to learn the cause. The default knows no cause (Other).
  [[nodiscard]] virtual DeviceOpenDiagnosis DiagnoseOpen(const std::string& path);

  // Starts delivering device arrivals (with the path Open takes) and removals to sink, until
  // the returned watch is destroyed; the caller keeps it shorter-lived than the sink. The hidapi backend runs a udev
  // monitor for it; the virtual controller posts its plugs and unplugs. A transport that never sees changes returns a
  // watch that delivers nothing; nullptr when changes cannot be watched.
  [[nodiscard]] virtual std::unique_ptr<DeviceChangeWatch> WatchDeviceChanges(DeviceChangeSink& sink);

  // The clock the link runs on, in milliseconds since an arbitrary start. Real backends use
  // the steady clock; the virtual controller may run a virtual clock that only moves when
  // somebody waits, so that tests of long sequences take no real time.
  [[nodiscard]] virtual std::uint64_t NowMs();
  // Waits ms milliseconds on that clock.
  virtual void SleepMs(int ms);
};

}  // namespace torq
