#include "platform/hid/win32/win32_hid_transport.h"

// The Windows headers in the order they build on one another. mingw-w64's hid.dll headers
// declare C functions without saying so to C++.
// clang-format off
#include <windows.h>
#include <setupapi.h>
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
// clang-format on

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/win32/owned_handle.h"
#include "platform/files/win32/wide_text.h"
#include "platform/hid/system_hid_transport.h"

namespace torq {
namespace {

constexpr std::size_t kLargestReport = 64;

class DeviceInfoList {
 public:
  explicit DeviceInfoList(HDEVINFO list) : list_(list) {}
  ~DeviceInfoList() {
    if (list_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(list_);
  }
  DeviceInfoList(const DeviceInfoList&) = delete;
  DeviceInfoList& operator=(const DeviceInfoList&) = delete;
  [[nodiscard]] HDEVINFO Get() const { return list_; }
  [[nodiscard]] bool Valid() const { return list_ != INVALID_HANDLE_VALUE; }

 private:
  HDEVINFO list_;
};

class PreparsedData {
 public:
  explicit PreparsedData(HANDLE device) {
    if (HidD_GetPreparsedData(device, &data_) == 0) data_ = nullptr;
  }
  ~PreparsedData() {
    if (data_ != nullptr) HidD_FreePreparsedData(data_);
  }
  PreparsedData(const PreparsedData&) = delete;
  PreparsedData& operator=(const PreparsedData&) = delete;
  [[nodiscard]] PHIDP_PREPARSED_DATA Get() const { return data_; }

 private:
  PHIDP_PREPARSED_DATA data_ = nullptr;
};

std::vector<std::wstring> HidInterfacePaths() {
  std::vector<std::wstring> paths;
  GUID hidGuid{};
  HidD_GetHidGuid(&hidGuid);
  const DeviceInfoList list(SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  if (!list.Valid()) return paths;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA entry{};
    entry.cbSize = sizeof entry;
    if (SetupDiEnumDeviceInterfaces(list.Get(), nullptr, &hidGuid, index, &entry) == 0) break;
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(list.Get(), &entry, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    // The detail is a header followed by the path; the buffer is kept aligned for it.
    std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (SetupDiGetDeviceInterfaceDetailW(list.Get(), &entry, detail, size, nullptr, nullptr) == 0) continue;
    paths.emplace_back(detail->DevicePath);
  }
  return paths;
}

// The device's serial number string: ASCII as it stands, anything else as ~XXXX. Empty
// when the device reports none.
std::string ReadSerialNumber(HANDLE device) {
  std::array<wchar_t, 128> wide{};
  if (HidD_GetSerialNumberString(device, wide.data(), static_cast<ULONG>(wide.size() * sizeof(wchar_t))) == 0) {
    return {};
  }
  std::string serial;
  for (const wchar_t c : wide) {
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

// One overlapped transfer at a time in one direction, with its own event.
class OverlappedChannel {
 public:
  OverlappedChannel() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  [[nodiscard]] bool Ready() const { return event_.Valid(); }

  // Starts the transfer (start fills in the OVERLAPPED it is given), waits at most
  // timeoutMs, and cancels it when it is still pending then. A transfer that completed
  // while being cancelled counts as done, so a report read at the deadline is not lost.
  template <typename Start>
  [[nodiscard]] bool Run(HANDLE device, int timeoutMs, DWORD& transferred, Start start) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event_.Get();
    ResetEvent(event_.Get());
    if (start(&overlapped) == 0 && GetLastError() != ERROR_IO_PENDING) return false;
    if (WaitForSingleObject(event_.Get(), static_cast<DWORD>(std::max(timeoutMs, 0))) != WAIT_OBJECT_0) {
      CancelIoEx(device, &overlapped);
    }
    return GetOverlappedResult(device, &overlapped, &transferred, TRUE) != 0;
  }

 private:
  OwnedHandle event_;
};

class Win32HidConnection final : public HidConnection {
 public:
  Win32HidConnection(OwnedHandle device, std::uint16_t vendorId, std::uint16_t productId, std::size_t inputLength,
                     std::size_t outputLength)
      : device_(std::move(device)),
        vendorId_(vendorId),
        productId_(productId),
        inputLength_(inputLength),
        outputLength_(outputLength),
        serial_(ReadSerialNumber(device_.Get())) {}

  [[nodiscard]] bool Ready() const { return reads_.Ready() && writes_.Ready(); }

  std::uint16_t VendorId() const override { return vendorId_; }
  std::uint16_t ProductId() const override { return productId_; }
  std::string SerialNumber() const override { return serial_; }
  std::size_t InputReportLength() const override { return inputLength_; }
  std::size_t OutputReportLength() const override { return outputLength_; }

  bool WriteReport(std::span<const std::uint8_t> report, int timeoutMs) override {
    std::array<std::uint8_t, kLargestReport> whole{};
    const std::size_t length = std::min(outputLength_, whole.size());
    std::memcpy(whole.data(), report.data(), std::min(report.size(), length));
    const std::lock_guard lock(writeMutex_);
    DWORD written = 0;
    const bool done = writes_.Run(device_.Get(), timeoutMs, written, [&](OVERLAPPED* overlapped) {
      return WriteFile(device_.Get(), whole.data(), static_cast<DWORD>(length), nullptr, overlapped);
    });
    return done && written == length;
  }

  // Windows hands over reports with the report id byte in front, as callers want them.
  bool ReadReport(std::span<std::uint8_t> report, int timeoutMs) override {
    std::array<std::uint8_t, kLargestReport> whole{};
    const std::size_t length = std::min(inputLength_, whole.size());
    const std::lock_guard lock(readMutex_);
    DWORD got = 0;
    const bool done = reads_.Run(device_.Get(), timeoutMs, got, [&](OVERLAPPED* overlapped) {
      return ReadFile(device_.Get(), whole.data(), static_cast<DWORD>(length), nullptr, overlapped);
    });
    if (!done || got == 0) return false;
    std::memcpy(report.data(), whole.data(), std::min<std::size_t>(got, report.size()));
    return true;
  }

  void FlushInputQueue() override {
    const std::lock_guard lock(readMutex_);
    HidD_FlushQueue(device_.Get());
  }

  void SetNumInputBuffers(int count) override { HidD_SetNumInputBuffers(device_.Get(), static_cast<ULONG>(count)); }

 private:
  OwnedHandle device_;
  std::uint16_t vendorId_;
  std::uint16_t productId_;
  std::size_t inputLength_;
  std::size_t outputLength_;
  std::string serial_;
  std::mutex readMutex_;
  std::mutex writeMutex_;
  OverlappedChannel reads_;
  OverlappedChannel writes_;
};

// Opens a device interface for reports. No sharing: while one program talks to the
// controller, a second one's open fails with a sharing violation, which it reports as a
// controller in use.
OwnedHandle OpenForReports(const std::wstring& path) {
  return OwnedHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr));
}

class Win32HidTransport final : public HidTransport {
 public:
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
    std::vector<HidDeviceInfo> found;
    for (const std::wstring& path : HidInterfacePaths()) {
      // No access asked for: the attributes can be read even of a device another program
      // holds, or one the system keeps for itself (keyboards, mice).
      const OwnedHandle query(
          CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
      if (!query.Valid()) continue;
      HIDD_ATTRIBUTES attributes{};
      attributes.Size = sizeof attributes;
      if (HidD_GetAttributes(query.Get(), &attributes) == 0) continue;
      if (vendorId != 0 && attributes.VendorID != vendorId) continue;
      if (productId != 0 && attributes.ProductID != productId) continue;
      found.push_back(HidDeviceInfo{Utf8Text(path), attributes.VendorID, attributes.ProductID});
    }
    return found;
  }

  std::unique_ptr<HidConnection> Open(const std::string& path) override {
    OwnedHandle device = OpenForReports(WideText(path));
    if (!device.Valid()) return nullptr;
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (HidD_GetAttributes(device.Get(), &attributes) == 0) return nullptr;
    HIDP_CAPS caps{};
    {
      const PreparsedData preparsed(device.Get());
      if (preparsed.Get() == nullptr || HidP_GetCaps(preparsed.Get(), &caps) != HIDP_STATUS_SUCCESS) return nullptr;
    }
    auto connection = std::make_unique<Win32HidConnection>(std::move(device), attributes.VendorID, attributes.ProductID,
                                                           caps.InputReportByteLength, caps.OutputReportByteLength);
    if (!connection->Ready()) return nullptr;
    return connection;
  }

  DeviceOpenDiagnosis DiagnoseOpen(const std::string& path) override { return DiagnoseDeviceOpen(path); }

  std::unique_ptr<DeviceChangeWatch> WatchDeviceChanges(DeviceChangeSink& sink) override {
    auto watch = std::make_unique<DeviceNotificationWatch>();
    if (!watch->Start(sink)) return nullptr;
    return watch;
  }
};

}  // namespace

DeviceOpenError ClassifyOpenError(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS: return DeviceOpenError::None;
    case ERROR_ACCESS_DENIED: return DeviceOpenError::PermissionDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY: return DeviceOpenError::Busy;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST: return DeviceOpenError::Gone;
    default: return DeviceOpenError::Other;
  }
}

DeviceOpenDiagnosis DiagnoseDeviceOpen(const std::string& path) {
  if (OpenForReports(WideText(path)).Valid()) return {};
  const DWORD error = GetLastError();
  return {ClassifyOpenError(error), static_cast<int>(error)};
}

std::shared_ptr<HidTransport> CreateWin32HidTransport() { return std::make_shared<Win32HidTransport>(); }

std::shared_ptr<HidTransport> CreateSystemHidTransport() { return CreateWin32HidTransport(); }

}  // namespace torq
