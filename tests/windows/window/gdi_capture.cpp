/*
 * Copies a window's client area with BitBlt into a bitmap whose memory can be read directly, then
 * into the returned picture. If the size, a device context, the bitmap or the copy fails, the
 * picture comes back empty, with width and height 0.
 */
#include "tests/windows/window/gdi_capture.h"

#include "platform/engine/win32/gdi_handles.h"

namespace torq::test {

ClientPicture CaptureClientArea(HWND window) {
  ClientPicture picture;
  RECT client{};
  if (GetClientRect(window, &client) == 0) return picture;
  const WindowDeviceContext source(window);
  if (source.Get() == nullptr) return picture;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;  // top-down, as the picture is read
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const OwnedGdiObject bitmap(CreateDIBSection(source.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // Declared after the bitmap so that it is destroyed first, which deselects the bitmap before it
  // is deleted.
  MemoryDeviceContext copy(source.Get());
  if (bitmap.Get() == nullptr || copy.Get() == nullptr) return picture;
  copy.Select(bitmap.Get());
  if (BitBlt(copy.Get(), 0, 0, client.right, client.bottom, source.Get(), 0, 0, SRCCOPY) == 0) return picture;
  // GDI may batch its drawing, so the copy must be finished before bits is read.
  GdiFlush();
  picture.width = client.right;
  picture.height = client.bottom;
  const auto* words = static_cast<const std::uint32_t*>(bits);
  picture.rgb.assign(words, words + static_cast<std::size_t>(picture.width) * picture.height);
  for (std::uint32_t& word : picture.rgb) word &= 0x00FFFFFF;
  return picture;
}

}  // namespace torq::test
