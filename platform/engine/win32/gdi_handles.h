// The window-system resources the Win32 window borrows for a moment, each given back by its
// owner's destructor, so that no early return leaks a device context or a loaded library.
#pragma once

#include <windows.h>

#include <utility>

namespace torq {

// A window's device context (GetDC), released with its owner.
class WindowDeviceContext {
 public:
  explicit WindowDeviceContext(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDeviceContext() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDeviceContext(const WindowDeviceContext&) = delete;
  WindowDeviceContext& operator=(const WindowDeviceContext&) = delete;

  [[nodiscard]] HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A DLL of the system folder, loaded for functions that older Windows lack and freed with
// its owner.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* name) : module_(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
  ~SystemLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  // The function named, as the pointer type given; null when this Windows has none.
  template <typename Function>
  [[nodiscard]] Function Find(const char* name) const {
    if (module_ == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

}  // namespace torq
