#include "platform/engine/win32/win32_engine.h"

#include "platform/engine/win32/gdi_handles.h"
#include "platform/engine/win32/monitor_dpi.h"
#include "platform/engine/win32/monitor_scale.h"
#include "platform/engine/window_engine.h"
#include "platform/engine/window_scale.h"
#include "platform/files/win32/wide_text.h"

// clang-format off
#include <windows.h>
#include <windowsx.h>
// clang-format on

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace torq {
namespace {

constexpr const wchar_t* kWindowClass = L"TorqCustomizerWindow";
// The program's icon in the executable's resources (programs/win32/program.rc.in).
constexpr int kIconResource = 1;
// Posted by System_Wake: it carries nothing, its arrival ends an idle wait.
constexpr UINT kWakeMessage = WM_APP + 1;

HWND AsWindow(void* window) { return static_cast<HWND>(window); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* engine = reinterpret_cast<Win32Engine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  std::intptr_t result = 0;
  if (engine != nullptr && engine->HandleMessage(message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void Win32Engine::WindowDestroyer::operator()(void* window) const {
  // The window's last messages must not reach an engine that is going away.
  SetWindowLongPtrW(AsWindow(window), GWLP_USERDATA, 0);
  DestroyWindow(AsWindow(window));
}

std::unique_ptr<Engine> hgeCreate(int version) {
  if (version != HGE_VERSION) return nullptr;
  return std::make_unique<Win32Engine>();
}

Win32Engine::~Win32Engine() { Release(); }

bool Win32Engine::System_Initiate(bool captionedWindow) {
  if (initiated_) return true;
  // The window draws its own pixels at their size: the desktop must not stretch them.
  BecomePerMonitorDpiAware();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  // The title bar and the task bar's small icon from the icon's own small picture, not the
  // large one shrunk.
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                      LR_DEFAULTCOLOR | LR_SHARED));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    std::fprintf(stderr, "The window cannot be opened (error %lu).\n", GetLastError());
    return false;
  }
  // Borderless, yet with the system menu and the minimise box, so that the task bar can
  // minimise and restore it.
  const DWORD style = captionedWindow ? (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)
                                      : (WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX);
  style_ = style;
  // The window opens on the primary monitor, at the scale that monitor's density gives.
  const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  dpi_ = MonitorDpi(monitor);
  scale_ = ChooseMonitorWindowScale(scaleRequest_, monitor, dpi_, settings_.screenWidth, settings_.screenHeight, style);
  const RECT frame = OuterRectForClient(settings_.screenWidth * scale_, settings_.screenHeight * scale_, style, dpi_);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  (void)GetMonitorInfoW(monitor, &info);
  const RECT& work = info.rcWork;
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;
  const HWND window = CreateWindowExW(0, kWindowClass, WideText(settings_.title).c_str(), style, left, top, width,
                                      height, nullptr, nullptr, instance, this);
  if (window == nullptr) {
    std::fprintf(stderr, "The window cannot be opened (error %lu).\n", GetLastError());
    return false;
  }
  window_.reset(window);
  wakeWindow_ = window;
  // Where the window really landed tells its density best (the call for it came with
  // Windows 10); a monitor of another density gives it that monitor's scale.
  if (const unsigned dpi = WindowDpi(window); dpi != dpi_) {
    RECT placed{};
    GetWindowRect(window, &placed);
    OnDpiChanged(dpi, placed.left, placed.top);
  }
  if (!CreateCanvas()) {
    System_Shutdown();
    return false;
  }
  SetPresenter(this);
  ShowWindow(window, SW_SHOWNORMAL);
  ShowCursor(settings_.hideMouse ? FALSE : TRUE);
  PresentWholeCanvas();
  windowHandle_ = reinterpret_cast<WindowHandle>(window);
  initiated_ = true;
  OpenLog();
  return true;
}

bool Win32Engine::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result) {
  switch (message) {
    case kWakeMessage: result = 0; return true;
    case WM_LBUTTONDOWN:
      leftDown_ = leftPressedSinceFrame_ = true;
      // Held buttons keep the pointer's messages coming outside the window, so that a drag
      // goes on when the pointer runs ahead of the window.
      SetCapture(AsWindow(window_.get()));
      return true;
    case WM_RBUTTONDOWN:
      rightDown_ = rightPressedSinceFrame_ = true;
      SetCapture(AsWindow(window_.get()));
      return true;
    case WM_LBUTTONUP:
      leftDown_ = false;
      if (!rightDown_) ReleaseCapture();
      return true;
    case WM_RBUTTONUP:
      rightDown_ = false;
      if (!leftDown_) ReleaseCapture();
      return true;
    case WM_CAPTURECHANGED: leftDown_ = rightDown_ = false; return true;
    case WM_NCHITTEST: {
      // The title band less its buttons answers as a caption, so that the desktop moves
      // the window itself (and snaps it as it does its own).
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!dragArea_ || ScreenToClient(AsWindow(window_.get()), &point) == 0 ||
          !dragArea_->Contains(UnscaledCoordinate(point.x, scale_), UnscaledCoordinate(point.y, scale_)))
        return false;
      result = HTCAPTION;
      return true;
    }
    case WM_MOUSEWHEEL: {
      wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
      frameWheel_ += wheelRemainder_ / WHEEL_DELTA;
      wheelRemainder_ %= WHEEL_DELTA;
      return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The engine's key codes are the virtual-key numbers; a held key's repeats are not keys.
      if ((lParam & (1 << 30)) == 0 && wParam != VK_MENU) frameKey_ = static_cast<int>(wParam);
      return message == WM_KEYDOWN;
    case WM_CLOSE:
      // The desktop asked the window to close (Alt+F4, the task bar): Escape, so that the
      // program's exit confirmation decides, as for its own close button.
      frameKey_ = HGEK_ESCAPE;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      BeginPaint(AsWindow(window_.get()), &paint);
      EndPaint(AsWindow(window_.get()), &paint);
      // What the desktop showed of the window is gone: the next frame is presented whole.
      ForceRedraw();
      PresentWholeCanvas();
      return true;
    }
    case WM_ERASEBKGND: result = 1; return true;
    case WM_DPICHANGED: {
      // The desktop's suggested rectangle keeps the window under the pointer; its size is
      // the desktop's guess, the window's own follows from the scale.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      OnDpiChanged(LOWORD(wParam), suggested->left, suggested->top);
      result = 0;
      return true;
    }
    case WM_GETDPISCALEDSIZE: {
      // Asked while the window is dragged onto a monitor of another density: the size it
      // will take there, so that the desktop keeps the pointer on the same spot of it
      // instead of stretching the old size by the densities' ratio.
      const auto dpi = static_cast<unsigned>(wParam);
      POINT cursor{};
      GetCursorPos(&cursor);
      const int scale = ScaleForDensity(dpi, cursor.x, cursor.y);
      const RECT frame = OuterRectForClient(settings_.screenWidth * scale, settings_.screenHeight * scale, style_, dpi);
      auto* size = reinterpret_cast<SIZE*>(lParam);
      size->cx = frame.right - frame.left;
      size->cy = frame.bottom - frame.top;
      result = TRUE;
      return true;
    }
    case WM_SIZE:
      if (wParam == SIZE_RESTORED) ForceRedraw();
      return false;
    default: return false;
  }
}

void Win32Engine::PumpMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    if (message.message == WM_QUIT) {
      frameKey_ = HGEK_ESCAPE;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32Engine::SamplePointer() {
  POINT cursor{};
  GetCursorPos(&cursor);
  POINT client = cursor;
  ScreenToClient(AsWindow(window_.get()), &client);
  RECT area{};
  GetClientRect(AsWindow(window_.get()), &area);
  const bool inside = PtInRect(&area, client) != 0 && WindowFromPoint(cursor) == AsWindow(window_.get());
  input_.mouseOver = inside || GetCapture() == AsWindow(window_.get());
  input_.mouseX = static_cast<float>(UnscaledCoordinate(client.x, scale_));
  input_.mouseY = static_cast<float>(UnscaledCoordinate(client.y, scale_));
  input_.leftButton = leftDown_ || leftPressedSinceFrame_;
  input_.rightButton = rightDown_ || rightPressedSinceFrame_;
  leftPressedSinceFrame_ = false;
  rightPressedSinceFrame_ = false;
}

bool Win32Engine::System_Start() {
  if (!initiated_ || !settings_.frameFunc) return false;
  using Clock = std::chrono::steady_clock;
  const auto frameTime =
      std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000) / settings_.fps);
  // Frames are due on a fixed grid; a sleep that overshoots makes one frame late, not the
  // ones after it.
  auto nextFrame = Clock::now();
  for (;;) {
    PumpMessages();
    SamplePointer();
    if (RunFrameCallbacks(std::exchange(frameKey_, 0), std::exchange(frameWheel_, 0))) break;
    nextFrame += frameTime;
    const auto now = Clock::now();
    if (now > nextFrame + frameTime) nextFrame = now;  // far behind: no burst of catch-up frames
    std::this_thread::sleep_until(nextFrame);
    if (const int wait = IdleWaitMilliseconds(); wait >= 0) {
      // Nothing moves by itself: sleep until the window has a message (one that came during
      // the sleep above, already in the queue, ends the wait at once), or the program's
      // limit. The frame after it starts the frame grid afresh.
      (void)MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(wait), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      nextFrame = Clock::now();
    }
  }
  return true;
}

bool Win32Engine::Window_SetDragArea(const WindowDragArea& area) {
  dragArea_ = area;
  return true;
}

void Win32Engine::System_Wake() {
  // Any thread: a posted message wakes the window thread's wait.
  if (void* window = wakeWindow_.load()) (void)PostMessageW(AsWindow(window), kWakeMessage, 0, 0);
}

int Win32Engine::ScaleForDensity(unsigned dpi, int x, int y) const {
  if (scaleRequest_) return scale_;
  const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
  return ChooseMonitorWindowScale(std::nullopt, monitor, dpi, settings_.screenWidth, settings_.screenHeight, style_);
}

void Win32Engine::OnDpiChanged(unsigned dpi, int left, int top) {
  dpi_ = dpi;
  scale_ = ScaleForDensity(dpi, left, top);
  ApplyScale(left, top);
}

void Win32Engine::ApplyScale(int left, int top) {
  const RECT frame = OuterRectForClient(settings_.screenWidth * scale_, settings_.screenHeight * scale_, style_, dpi_);
  SetWindowPos(AsWindow(window_.get()), nullptr, left, top, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Every pixel is shown anew at the new size.
  ForceRedraw();
  PresentWholeCanvas();
}

void Win32Engine::Present(const Canvas& canvas, std::span<const PixelRect> damage) {
  if (window_ == nullptr || canvas.Empty() || damage.empty()) return;
  const WindowDeviceContext device(AsWindow(window_.get()));
  if (device.Get() == nullptr) return;
  // Each pixel becomes a whole scale x scale block, as on every other backend: no
  // smoothing between neighbours.
  SetStretchBltMode(device.Get(), COLORONCOLOR);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = canvas.PitchWords();
  info.bmiHeader.biHeight = -canvas.Height();  // top-down rows, as the canvas holds them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  for (const PixelRect& r : damage) {
    // The source rectangle's y counts from the picture's last row even for a top-down DIB.
    const int sourceY = canvas.Height() - (r.y + r.h);
    StretchDIBits(device.Get(), r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_, r.x, sourceY, r.w, r.h,
                  canvas.Pixels(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
}

void Win32Engine::System_Shutdown() {
  SetPresenter(nullptr);
  DestroyCanvas();
  wakeWindow_ = nullptr;
  window_.reset();
  windowHandle_ = 0;
  scale_ = 1;
  initiated_ = false;
  CloseLog();
}

void Win32Engine::OnTitleChanged() {
  if (window_ != nullptr) SetWindowTextW(AsWindow(window_.get()), WideText(settings_.title).c_str());
}

void Win32Engine::Window_GetRect(int& left, int& top, int& width, int& height) const {
  left = top = 0;
  width = settings_.screenWidth;
  height = settings_.screenHeight;
  RECT rect{};
  RECT client{};
  if (window_ != nullptr && GetWindowRect(AsWindow(window_.get()), &rect) != 0 &&
      GetClientRect(AsWindow(window_.get()), &client) != 0) {
    left = rect.left;
    top = rect.top;
    // The size is the picture's: what the client area shows, before the enlargement.
    width = client.right / scale_;
    height = client.bottom / scale_;
  }
}

void Win32Engine::Window_Move(int left, int top, int width, int height) {
  if (window_ == nullptr) return;
  // The size asked for is the picture's; the window shows it enlarged inside its frame.
  const RECT frame = OuterRectForClient(width * scale_, height * scale_, style_, dpi_);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (width > 0 && height > 0 ? 0 : SWP_NOSIZE);
  SetWindowPos(AsWindow(window_.get()), nullptr, left, top, frame.right - frame.left, frame.bottom - frame.top, flags);
}

void Win32Engine::Window_Minimise() {
  if (window_ != nullptr) ShowWindow(AsWindow(window_.get()), SW_MINIMIZE);
}

void Win32Engine::Input_GetCursorScreenPos(int& x, int& y) const {
  POINT cursor{};
  GetCursorPos(&cursor);
  x = cursor.x;
  y = cursor.y;
}

}  // namespace torq
