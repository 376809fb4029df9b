// What a Win32 window shows, read back through GDI the way a screenshot tool reads it: the
// client area copied from the window's device context into a 32-bit picture of our own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace torq::test {

struct ClientPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // row by row, 0x00RRGGBB
};

[[nodiscard]] ClientPicture CaptureClientArea(HWND window);

// A GDI object (bitmap) deleted with its owner.
class OwnedGdiObject {
 public:
  explicit OwnedGdiObject(HGDIOBJ object) : object_(object) {}
  ~OwnedGdiObject() {
    if (object_ != nullptr) DeleteObject(object_);
  }
  OwnedGdiObject(const OwnedGdiObject&) = delete;
  OwnedGdiObject& operator=(const OwnedGdiObject&) = delete;
  [[nodiscard]] HGDIOBJ Get() const { return object_; }

 private:
  HGDIOBJ object_;
};

// A memory device context deleted with its owner, with what was selected into it put back.
class MemoryDeviceContext {
 public:
  explicit MemoryDeviceContext(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~MemoryDeviceContext() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryDeviceContext(const MemoryDeviceContext&) = delete;
  MemoryDeviceContext& operator=(const MemoryDeviceContext&) = delete;
  [[nodiscard]] HDC Get() const { return dc_; }
  void Select(HGDIOBJ object) {
    HGDIOBJ before = SelectObject(dc_, object);
    if (previous_ == nullptr) previous_ = before;
  }

 private:
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace torq::test
