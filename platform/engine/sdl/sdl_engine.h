// The engine in a real SDL window: borderless (or captioned) 1024 x 600, frames paced by
// the engine itself at HGE_FPS (vsync is not used: it does not run at 60 Hz everywhere),
// drawn by the engine's own rasteriser into the same canvas as headless, so that the window
// shows exactly the headless pixels, and only the rectangles a frame changed are copied to
// the window's framebuffer. After a frame in which the program allowed it
// (System_AllowIdleWait) and the picture is settled, the loop waits for the window system's
// next event instead of running the next frame on time. The window refuses SDL's video
// drivers that show nothing (offscreen, dummy): System_Initiate then fails with one line on
// standard error.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include <span>

#include "platform/engine/renderer/renderer_engine.h"
#include "platform/engine/window_drag_area.h"

struct SDL_Window;
struct SDL_Surface;

namespace torq {

class SdlEngine final : public RendererEngine, private CanvasPresenter {
 public:
  SdlEngine() = default;
  ~SdlEngine() override;

  [[nodiscard]] bool System_Initiate(bool captionedWindow) override;
  bool System_Start() override;
  void System_Shutdown() override;
  void Window_GetRect(int& left, int& top, int& width, int& height) const override;
  void Window_Move(int left, int top, int width, int height) override;
  void Window_Minimise() override;
  void Input_GetCursorScreenPos(int& x, int& y) const override;
  bool Window_SetDragArea(const WindowDragArea& area) override;

  // The enlargement the player asked for (1 to 4; none: the desktop's). Takes effect at
  // System_Initiate, which settles the scale (window_scale.h).
  void SetScaleRequest(std::optional<int> scale) { scaleRequest_ = scale; }
  // The scale the window opened with; 1 before it opens.
  [[nodiscard]] int WindowScale() const { return scale_; }
  // Whether the desktop moves the window when (x, y), in the picture's pixels, is pressed.
  [[nodiscard]] bool InDragArea(int x, int y) const { return dragArea_.Contains(x, y); }

 protected:
  void OnTitleChanged() override;
  void System_Wake() override;

 private:
  // Copies the changed rectangles of the canvas to the window's framebuffer.
  void Present(const Canvas& canvas, std::span<const PixelRect> damage) override;
  // Reads SDL's events: button presses, wheel steps, keys, close requests.
  void PumpEvents();
  void SamplePointer();

  // Settles scale_ for this display before the window is made.
  void ChooseScale();
  // The canvas enlarged pixel for pixel into enlarged_; nullptr when it cannot be made.
  // The damaged parts of the canvas enlarged scale_ times, pixel for pixel, into enlarged_.
  SDL_Surface* EnlargedCanvas(const Canvas& canvas, std::span<const PixelRect> damage);

  SDL_Window* window_ = nullptr;
  bool sdlStarted_ = false;
  std::optional<int> scaleRequest_;
  int scale_ = 1;
  SDL_Surface* enlarged_ = nullptr;
  WindowDragArea dragArea_;
  // SDL's event type of the wake-up System_Wake sends (0 before SDL starts).
  std::atomic<std::uint32_t> wakeEvent_{0};
  // A press and release that both fall between two frames still count as held for one
  // frame, so that a quick click is never lost.
  bool leftPressedSinceFrame_ = false;
  bool rightPressedSinceFrame_ = false;
  int frameKey_ = 0;    // the key pressed since the last frame
  int frameWheel_ = 0;  // wheel steps since the last frame
};

// Names the program to the desktop before the window opens: the window's class on X11 and its
// application id on Wayland, which is how the desktop finds the entry (icon and name) that
// belongs to the window. Call before the engine starts.
void SetDesktopApplicationId(const char* applicationId);

// Maps an SDL key to the engine's key code (virtual-key numbering: letters as capitals,
// digits as themselves, Escape 27); 0 for keys the engine has no code for.
[[nodiscard]] int EngineKeyFromSdl(std::int32_t sdlKey);

}  // namespace torq
