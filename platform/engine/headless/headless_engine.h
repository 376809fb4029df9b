// The engine without a display, for tests and the scenario runner: it draws the same
// pixels as the real window into an off-screen picture, runs frames as fast as it can, and
// takes its input from the calls below instead of a mouse and keyboard.
//
// Frames. System_Start runs the loop like the real engine, but before every frame it calls
// the frame driver (SetFrameDriver). The driver is where a script lives: it may move the
// pointer, press buttons and keys, plug and unplug a controller, take screenshots,
// and then return true to let one frame run, or false to end the loop (System_Start then
// returns as if the frame function had asked to stop). Without a driver the loop runs until
// the frame function returns true. RunFrames runs frames without System_Start (unit tests).
//
// Input. The pointer, its buttons and whether it is over the window stay as set until they
// are changed; a key press and a wheel count apply to the next frame only. The window sits
// on a virtual screen; Window_Move moves it, and the cursor's screen position is the window
// position plus the pointer.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/renderer/renderer_engine.h"

namespace torq {

class HeadlessEngine : public RendererEngine {
 public:
  // Where the window first appears on the virtual screen (centred on 1920 x 1080).
  static constexpr int kInitialLeft = 448;
  static constexpr int kInitialTop = 240;

  HeadlessEngine() = default;
  ~HeadlessEngine() override;

  // Engine
  [[nodiscard]] bool System_Initiate(bool captionedWindow) override;
  bool System_Start() override;
  void System_Shutdown() override;
  void Window_GetRect(int& left, int& top, int& width, int& height) const override;
  void Window_Move(int left, int top, int width, int height) override;
  void Window_Minimise() override;
  void Input_GetCursorScreenPos(int& x, int& y) const override;

  // Frames
  void SetFrameDriver(std::function<bool()> driver);
  // Runs up to n frames; false when the frame function asked to stop (the frames after it
  // are not run) or the engine is not initiated.
  [[nodiscard]] bool RunFrames(int n);
  // Frame functions called so far.
  [[nodiscard]] std::int64_t FrameCount() const { return frameCount_; }
  // The frame function has returned true (the loop is over).
  [[nodiscard]] bool Stopped() const { return stopped_; }

  // Input
  // Pointer at window pixel (x, y); it is over the window when inside 0..width-1, 0..height-1.
  void SetMousePosition(float x, float y);
  // The pointer leaves the window (its last position still counts for the cursor).
  void SetMouseOutside();
  void SetButtons(bool left, bool right);
  // Keys pressed before a frame reach the frames one by one, in order: one key a frame, as
  // a player types them.
  void PressKey(int key);
  void SetWheel(int count);
  // The window was uncovered: the next scene is rasterised even if it changes nothing.
  void Expose() { ForceRedraw(); }

  // The picture
  // The last rendered frame as an RGB PNG of the window's size.
  [[nodiscard]] bool SaveScreenshot(const std::string& path);
  // Pixel (x, y) of the last rendered frame as 0xFFRRGGBB (the stored alpha, which blending
  // leaves slightly below 255, is not part of the picture); 0 outside the window.
  [[nodiscard]] std::uint32_t PixelAt(int x, int y);
  // Every pixel of the last rendered frame as stored (0xAARRGGBB, alpha included), row by
  // row; empty before System_Initiate.
  [[nodiscard]] std::vector<std::uint32_t> Picture();

  [[nodiscard]] bool IsMinimised() const { return minimised_; }

 private:
  [[nodiscard]] bool RunOneFrame();
  std::function<bool()> driver_;
  std::int64_t frameCount_ = 0;
  bool stopped_ = false;
  int windowLeft_ = kInitialLeft;
  int windowTop_ = kInitialTop;
  bool minimised_ = false;
  std::deque<int> pendingKeys_;
  int pendingWheel_ = 0;
};

}  // namespace torq
