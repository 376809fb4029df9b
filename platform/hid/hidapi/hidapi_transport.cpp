#include "platform/hid/hidapi/hidapi_transport.h"

#include <hidapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/hidapi/device_open_error.h"
#include "platform/hid/system_hid_transport.h"

namespace torq {
namespace {

// The controller's reports: report id 0 and a 32-byte payload.
constexpr std::size_t kDefaultReportLength = 33;
constexpr std::size_t kLargestReport = 64;

// Report lengths (report id byte included) from the device's report descriptor, which the
// kernel publishes beside the hidraw node. Only unnumbered reports are counted, which is
// what the controller uses; without a readable descriptor the controller's own lengths
// are assumed.
struct ReportLengths {
  std::size_t input = kDefaultReportLength;
  std::size_t output = kDefaultReportLength;
};

ReportLengths ReadReportLengths(const std::string& devicePath) {
  ReportLengths lengths;
  const std::size_t slash = devicePath.rfind('/');
  const std::string node = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
  if (node.rfind("hidraw", 0) != 0) return lengths;
  std::ifstream file("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (d.empty()) return lengths;

  std::uint32_t reportSize = 0, reportCount = 0;
  std::size_t inputBits = 0, outputBits = 0;
  for (std::size_t i = 0; i < d.size();) {
    const unsigned char prefix = d[i];
    if (prefix == 0xFE) {  // long item: skip it whole
      if (i + 1 >= d.size()) break;
      i += 3 + d[i + 1];
      continue;
    }
    const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (i + 1 + size > d.size()) break;
    std::uint32_t value = 0;
    for (std::size_t b = 0; b < size; ++b) value |= static_cast<std::uint32_t>(d[i + 1 + b]) << (8 * b);
    switch (prefix & 0xFC) {
      case 0x74: reportSize = value; break;   // Report Size
      case 0x94: reportCount = value; break;  // Report Count
      case 0x84: return lengths;              // Report ID: numbered reports, keep the default
      case 0x80: inputBits += std::size_t{reportSize} * reportCount; break;   // Input
      case 0x90: outputBits += std::size_t{reportSize} * reportCount; break;  // Output
      default: break;
    }
    i += 1 + size;
  }
  if (inputBits > 0) lengths.input = 1 + (inputBits + 7) / 8;
  if (outputBits > 0) lengths.output = 1 + (outputBits + 7) / 8;
  return lengths;
}

class HidapiLibrary {
 public:
  HidapiLibrary() { ok_ = hid_init() == 0; }
  ~HidapiLibrary() { hid_exit(); }
  HidapiLibrary(const HidapiLibrary&) = delete;
  HidapiLibrary& operator=(const HidapiLibrary&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The device's serial number string, read once at open: ASCII as it stands, anything else
// as ~XXXX. Empty when the device reports none.
std::string ReadSerialNumber(hid_device* handle) {
  std::array<wchar_t, 128> wide{};
  if (hid_get_serial_number_string(handle, wide.data(), wide.size()) != 0) return {};
  std::string serial;
  for (wchar_t c : wide) {
    if (c == 0) break;
    if (c > 0x20 && c < 0x7F) {
      serial += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "~%04X", static_cast<unsigned>(c) & 0xFFFFu);
      serial += hex;
    }
  }
  return serial;
}

class HidapiConnection final : public HidConnection {
 public:
  HidapiConnection(std::shared_ptr<HidapiLibrary> library, hid_device* handle, std::uint16_t vendorId,
                   std::uint16_t productId, ReportLengths lengths)
      : library_(std::move(library)),
        handle_(handle),
        vendorId_(vendorId),
        productId_(productId),
        lengths_(lengths),
        serial_(ReadSerialNumber(handle)) {}
  ~HidapiConnection() override { hid_close(handle_); }
  HidapiConnection(const HidapiConnection&) = delete;
  HidapiConnection& operator=(const HidapiConnection&) = delete;

  std::uint16_t VendorId() const override { return vendorId_; }
  std::uint16_t ProductId() const override { return productId_; }
  std::string SerialNumber() const override { return serial_; }
  std::size_t InputReportLength() const override { return lengths_.input; }
  std::size_t OutputReportLength() const override { return lengths_.output; }

  // hidraw writes block until the report is on the bus; the time-out cannot be applied to
  // a write already handed to the kernel, but a removed device fails it at once.
  bool WriteReport(std::span<const std::uint8_t> report, int /*timeoutMs*/) override {
    std::array<std::uint8_t, kLargestReport> whole{};
    const std::size_t length = std::min(lengths_.output, whole.size());
    std::memcpy(whole.data(), report.data(), std::min(report.size(), length));
    std::lock_guard lock(mutex_);
    return hid_write(handle_, whole.data(), length) == static_cast<int>(length);
  }

  // hidraw delivers unnumbered reports without the report id byte; put it back in front.
  bool ReadReport(std::span<std::uint8_t> report, int timeoutMs) override {
    if (report.size() < 2) return false;
    std::lock_guard lock(mutex_);
    const int got =
        hid_read_timeout(handle_, report.data() + 1, std::min(report.size(), lengths_.input) - 1, timeoutMs);
    if (got <= 0) return false;
    report[0] = 0;
    return true;
  }

  void FlushInputQueue() override {
    std::array<std::uint8_t, kLargestReport> discard{};
    std::lock_guard lock(mutex_);
    while (hid_read_timeout(handle_, discard.data(), discard.size(), 0) > 0) {
    }
  }

  // hidraw keeps a fixed queue of 63 reports per reader; there is nothing to set.
  void SetNumInputBuffers(int /*count*/) override {}

 private:
  std::shared_ptr<HidapiLibrary> library_;
  hid_device* handle_;
  std::uint16_t vendorId_;
  std::uint16_t productId_;
  ReportLengths lengths_;
  std::string serial_;
  std::mutex mutex_;  // hidapi's device calls are not safe from two threads at once
};

class HidapiTransport final : public HidTransport {
 public:
  HidapiTransport() : library_(std::make_shared<HidapiLibrary>()) {}

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
    std::vector<HidDeviceInfo> found;
    if (!library_->ok()) return found;
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* info = list; info != nullptr; info = info->next) {
      if (info->path == nullptr) continue;
      found.push_back(HidDeviceInfo{info->path, info->vendor_id, info->product_id});
    }
    hid_free_enumeration(list);
    return found;
  }

  std::unique_ptr<DeviceChangeWatch> WatchDeviceChanges(DeviceChangeSink& sink) override {
    auto monitor = std::make_unique<UdevHotplugMonitor>();
    if (!monitor->Start(sink)) return nullptr;
    return monitor;
  }

  std::unique_ptr<HidConnection> Open(const std::string& path) override {
    if (!library_->ok()) return nullptr;
    std::string actual = path;
    hid_device* handle = hid_open_path(actual.c_str());
    if (handle == nullptr) {
      // The hot-plug hook upper-cases paths; find the node the path names.
      for (const HidDeviceInfo& info : Enumerate(0, 0)) {
        if (SameDevicePath(info.path, path)) {
          actual = info.path;
          handle = hid_open_path(actual.c_str());
          break;
        }
      }
    }
    if (handle == nullptr) return nullptr;
    hid_device_info* info = hid_get_device_info(handle);
    const std::uint16_t vendorId = info != nullptr ? info->vendor_id : 0;
    const std::uint16_t productId = info != nullptr ? info->product_id : 0;
    return std::make_unique<HidapiConnection>(library_, handle, vendorId, productId, ReadReportLengths(actual));
  }

  DeviceOpenDiagnosis DiagnoseOpen(const std::string& path) override { return DiagnoseDeviceOpen(path); }

 private:
  std::shared_ptr<HidapiLibrary> library_;
};

}  // namespace

std::shared_ptr<HidTransport> CreateHidapiTransport() { return std::make_shared<HidapiTransport>(); }

std::shared_ptr<HidTransport> CreateSystemHidTransport() { return CreateHidapiTransport(); }

}  // namespace torq
