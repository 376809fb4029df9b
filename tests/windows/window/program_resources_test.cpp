// What Windows shows of torq-customizer.exe before it runs: the icon group Explorer and the
// Start menu entry take, at every size it was made in, with the pixels of the icon's own
// rendering, and the version the build knows. Read the way the shell reads them, from the
// built program loaded as resources only (run_window_tests.sh names its path).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/image/image_codec.h"
#include "platform/engine/win32/gdi_handles.h"
#include "platform/files/win32/wide_text.h"
#include "tests/windows/window/gdi_capture.h"

namespace torq {
namespace {

constexpr int kIconGroup = 1;

std::wstring EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::wstring() : WideText(value);
}

class ResourceModule {
 public:
  explicit ResourceModule(const std::wstring& path)
      : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ResourceModule() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;
  [[nodiscard]] HMODULE Get() const { return module_; }

 private:
  HMODULE module_;
};

class OwnedIcon {
 public:
  explicit OwnedIcon(HICON icon) : icon_(icon) {}
  ~OwnedIcon() {
    if (icon_ != nullptr) DestroyIcon(icon_);
  }
  OwnedIcon(const OwnedIcon&) = delete;
  OwnedIcon& operator=(const OwnedIcon&) = delete;
  [[nodiscard]] HICON Get() const { return icon_; }

 private:
  HICON icon_;
};

// The sizes an icon group lists (a 0 in the directory means 256).
std::set<int> GroupSizes(HMODULE module) {
#pragma pack(push, 2)
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  std::set<int> sizes;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kIconGroup), RT_GROUP_ICON);
  if (found == nullptr) return sizes;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  if (data == nullptr || SizeofResource(module, found) < 6) return sizes;
  const WORD count = *reinterpret_cast<const WORD*>(data + 4);
  const auto* entries = reinterpret_cast<const GroupEntry*>(data + 6);
  for (WORD i = 0; i < count; ++i) sizes.insert(entries[i].width == 0 ? 256 : entries[i].width);
  return sizes;
}

// The icon's colour picture as loaded by user32, 0xAARRGGBB row by row from the top.
std::vector<std::uint32_t> IconPixels(HICON icon, int size) {
  ICONINFO info{};
  if (GetIconInfo(icon, &info) == 0) return {};
  const test::OwnedGdiObject colour(info.hbmColor);
  const test::OwnedGdiObject mask(info.hbmMask);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = size;
  format.bmiHeader.biHeight = -size;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
  const WindowDeviceContext screen(nullptr);
  if (GetDIBits(screen.Get(), static_cast<HBITMAP>(colour.Get()), 0, size, pixels.data(), &format, DIB_RGB_COLORS) !=
      size)
    return {};
  return pixels;
}

TEST(ProgramResources, TheIconAtEverySizeWithItsOwnPixels) {
  const ResourceModule program(EnvironmentPath("TORQ_CUSTOMIZER_EXE"));
  ASSERT_NE(program.Get(), nullptr) << "TORQ_CUSTOMIZER_EXE names no program";
  EXPECT_EQ(GroupSizes(program.Get()), (std::set<int>{16, 32, 48, 256}));
  for (const int size : {16, 32, 48, 256}) {
    const OwnedIcon icon(
        static_cast<HICON>(LoadImageW(program.Get(), MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON, size, size, 0)));
    ASSERT_NE(icon.Get(), nullptr) << size;
    EXPECT_EQ(IconPixels(icon.Get(), size).size(), static_cast<std::size_t>(size) * size) << size;
  }

  // The 32-pixel picture (stored as a DIB, bottom row first) is the rendering, row for row
  // and channel for channel.
  const std::optional<std::vector<std::uint8_t>> png =
      image::ReadPictureFile(std::getenv("TORQ_ICON_PNG_32") != nullptr ? std::getenv("TORQ_ICON_PNG_32") : "");
  ASSERT_TRUE(png.has_value()) << "TORQ_ICON_PNG_32 names no picture";
  const std::optional<image::DecodedImage> rendering = image::DecodeImage(png->data(), png->size());
  ASSERT_TRUE(rendering.has_value());
  const OwnedIcon icon(
      static_cast<HICON>(LoadImageW(program.Get(), MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON, 32, 32, 0)));
  const std::vector<std::uint32_t> pixels = IconPixels(icon.Get(), 32);
  ASSERT_EQ(pixels.size(), rendering->argb.size());
  int differing = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != rendering->argb[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);
}

TEST(ProgramResources, TheVersionIsTheBuilds) {
  const std::wstring path = EnvironmentPath("TORQ_CUSTOMIZER_EXE");
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> block(size);
  ASSERT_NE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()), 0);
  void* value = nullptr;
  UINT length = 0;
  ASSERT_NE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", &value, &length), 0);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), WideText(TORQ_EXPECTED_VERSION));
  ASSERT_NE(VerQueryValueW(block.data(), L"\\", &value, &length), 0);
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwProductVersionMS,
            static_cast<DWORD>(TORQ_EXPECTED_VERSION_MAJOR << 16 | TORQ_EXPECTED_VERSION_MINOR));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
}  // namespace torq
