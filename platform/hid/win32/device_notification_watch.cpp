// The Windows headers in the order they build on one another. mingw-w64's hid.dll headers
// declare C functions without saying so to C++.
// clang-format off
#include <windows.h>
#include <dbt.h>
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <future>
#include <string>
#include <thread>

#include "platform/files/win32/wide_text.h"
#include "platform/hid/device_change_sink.h"
#include "platform/hid/win32/win32_hid_transport.h"

namespace torq {
namespace {

constexpr const wchar_t* kWindowClass = L"TorqDeviceNotificationWatch";

LRESULT CALLBACK WatchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
    auto* sink = reinterpret_cast<DeviceChangeSink*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (sink != nullptr && header != nullptr && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
      const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
      if (wParam == DBT_DEVICEARRIVAL) {
        sink->DeviceArrived(Utf8Text(device->dbcc_name));
      } else {
        sink->DeviceRemoved(Utf8Text(device->dbcc_name));
      }
    }
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

struct DeviceNotificationWatch::Impl {
  std::thread thread;
  DWORD threadId = 0;

  ~Impl() {
    if (thread.joinable()) {
      PostThreadMessageW(threadId, WM_QUIT, 0, 0);
      thread.join();
    }
  }

  // The window, its notification and its message loop all belong to the watch's thread;
  // ready says whether they could be set up.
  static void Run(Impl* self, DeviceChangeSink* sink, std::promise<bool> ready) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WatchWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      ready.set_value(false);
      return;
    }
    const HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (window == nullptr) {
      ready.set_value(false);
      return;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(sink));
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    HidD_GetHidGuid(&filter.dbcc_classguid);
    const HDEVNOTIFY notification = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (notification == nullptr) {
      DestroyWindow(window);
      ready.set_value(false);
      return;
    }
    // The queue exists once the window does, so the WM_QUIT of a destructor that follows
    // cannot be lost.
    self->threadId = GetCurrentThreadId();
    ready.set_value(true);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      DispatchMessageW(&message);
    }
    UnregisterDeviceNotification(notification);
    DestroyWindow(window);
  }
};

DeviceNotificationWatch::DeviceNotificationWatch() : impl_(std::make_unique<Impl>()) {}

DeviceNotificationWatch::~DeviceNotificationWatch() = default;

bool DeviceNotificationWatch::Start(DeviceChangeSink& sink) {
  if (impl_->thread.joinable()) return false;
  std::promise<bool> ready;
  std::future<bool> started = ready.get_future();
  impl_->thread = std::thread(&Impl::Run, impl_.get(), &sink, std::move(ready));
  if (started.get()) return true;
  impl_->thread.join();
  return false;
}

}  // namespace torq
