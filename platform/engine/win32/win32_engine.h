// The engine in a real Win32 window: borderless (or captioned) 1024 x 600, per-monitor DPI
// aware so that the desktop does not blur it, frames paced by the engine itself at HGE_FPS,
// drawn by the engine's own rasteriser into the same canvas as headless and copied to the
// window with StretchDIBits, the rectangles a frame changed only. A resting frame lets the
// loop wait for the window's next message (System_AllowIdleWait); System_Wake ends the wait.
//
// On a dense monitor the window shows the picture enlarged by a whole number (window_scale.h),
// each pixel a scale x scale block, and takes the scale of each monitor it is moved to; the
// pointer, the drag area and the window's size stay in the picture's pixels for the program.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>

#include "platform/engine/window_drag_area.h"

#include "platform/engine/renderer/renderer_engine.h"

namespace torq {

class Win32Engine final : public RendererEngine, private CanvasPresenter {
 public:
  Win32Engine() = default;
  ~Win32Engine() override;

  [[nodiscard]] bool System_Initiate(bool captionedWindow) override;
  bool System_Start() override;
  void System_Wake() override;
  void System_Shutdown() override;
  void Window_GetRect(int& left, int& top, int& width, int& height) const override;
  void Window_Move(int left, int top, int width, int height) override;
  void Window_Minimise() override;
  bool Window_SetDragArea(const WindowDragArea& area) override;
  void Input_GetCursorScreenPos(int& x, int& y) const override;

  // The enlargement the player asked for (1 to 4), kept on every monitor; none: each
  // monitor's own. Takes effect at System_Initiate.
  void SetScaleRequest(std::optional<int> scale) { scaleRequest_ = scale; }
  // The scale the window shows the picture at now; 1 before it opens.
  [[nodiscard]] int WindowScale() const { return scale_; }

  // The window procedure's work, on the window's thread.
  [[nodiscard]] bool HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                   std::intptr_t& result);

 protected:
  void OnTitleChanged() override;

 private:
  void Present(const Canvas& canvas, std::span<const PixelRect> damage) override;
  void PumpMessages();
  void SamplePointer();
  // The window moved to a monitor of another density: it takes that monitor's scale (or
  // keeps the one asked for) at the place the desktop suggests.
  void OnDpiChanged(unsigned dpi, int left, int top);
  // The scale the window takes at a density on the monitor holding the screen point (x, y):
  // the one asked for, if any, else that monitor's.
  [[nodiscard]] int ScaleForDensity(unsigned dpi, int x, int y) const;
  // Sizes the window so that its client area holds the picture at scale_.
  void ApplyScale(int left, int top);

  // The window (an HWND), destroyed with its owner or at System_Shutdown.
  struct WindowDestroyer {
    void operator()(void* window) const;
  };
  std::unique_ptr<void, WindowDestroyer> window_;
  unsigned long style_ = 0;  // the window's style (DWORD)
  unsigned dpi_ = 96;        // the density of the monitor the window is on
  std::optional<int> scaleRequest_;
  int scale_ = 1;
  // Where a press moves the window (WM_NCHITTEST answers HTCAPTION there), in the
  // picture's pixels.
  std::optional<WindowDragArea> dragArea_;
  // The window as System_Wake sees it from other threads; null before and after it lives.
  std::atomic<void*> wakeWindow_{nullptr};
  // A press and release that both fall between two frames still count as held for one
  // frame, so that a quick click is never lost.
  bool leftDown_ = false;
  bool rightDown_ = false;
  bool leftPressedSinceFrame_ = false;
  bool rightPressedSinceFrame_ = false;
  int frameKey_ = 0;
  int frameWheel_ = 0;
  int wheelRemainder_ = 0;  // a high-resolution wheel's part of a step
};

}  // namespace torq
