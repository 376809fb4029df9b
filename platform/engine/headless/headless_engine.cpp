/*
 * Runs the frame loop without a display: input set by a script waits in members, and RunOneFrame
 * hands it to RunFrameCallbacks one frame at a time. System_Initiate must succeed first, since
 * both System_Start and RunFrames refuse to run before it. Both share stopped_, which stays set
 * once a frame asks to stop, until the engine is shut down and initiated again. The methods that
 * read the picture go through FlushedCanvas and report failure or an empty value when it gives no
 * canvas.
 */
#include "platform/engine/headless/headless_engine.h"

#include <utility>

#include "platform/engine/image/image_codec.h"

namespace torq {

HeadlessEngine::~HeadlessEngine() { Release(); }

bool HeadlessEngine::System_Initiate(bool /*captionedWindow*/) {
  if (initiated_) {
    return true;
  }
  if (!CreateCanvas()) {
    return false;
  }
  // The object's own address serves as a non-zero handle; shutdown sets it back to 0.
  windowHandle_ = reinterpret_cast<WindowHandle>(this);
  initiated_ = true;
  stopped_ = false;
  OpenLog();
  return true;
}

bool HeadlessEngine::System_Start() {
  if (!initiated_ || !settings_.frameFunc) {
    return false;
  }
  while (!stopped_) {
    // A driver that returns false leaves stopped_ unset, so a later System_Start or RunFrames can
    // carry on from here.
    if (driver_ && !driver_()) {
      break;
    }
    if (!RunOneFrame()) {
      break;
    }
  }
  return true;
}

bool HeadlessEngine::RunOneFrame() {
  int key = 0;
  if (!pendingKeys_.empty()) {
    key = pendingKeys_.front();
    pendingKeys_.pop_front();
  }
  // The count is cleared before the callbacks run, so one set during this frame is kept for the
  // next.
  const int wheel = std::exchange(pendingWheel_, 0);
  ++frameCount_;
  stopped_ = RunFrameCallbacks(key, wheel);
  return !stopped_;
}

bool HeadlessEngine::RunFrames(int n) {
  if (!initiated_ || stopped_) {
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!RunOneFrame()) {
      return false;
    }
  }
  return true;
}

void HeadlessEngine::System_Shutdown() {
  if (!initiated_) {
    return;
  }
  DestroyCanvas();
  windowHandle_ = 0;
  initiated_ = false;
  CloseLog();
}

void HeadlessEngine::Window_GetRect(int& left, int& top, int& width, int& height) const {
  left = windowLeft_;
  top = windowTop_;
  width = settings_.screenWidth;
  height = settings_.screenHeight;
}

void HeadlessEngine::Window_Move(int left, int top, int /*width*/, int /*height*/) {
  // The window's size is fixed; only its place changes.
  windowLeft_ = left;
  windowTop_ = top;
}

void HeadlessEngine::Window_Minimise() { minimised_ = true; }

void HeadlessEngine::Input_GetCursorScreenPos(int& x, int& y) const {
  // The fraction is cut off: with the window at 448, a pointer at 10.7 gives 458.
  x = windowLeft_ + static_cast<int>(input_.mouseX);
  y = windowTop_ + static_cast<int>(input_.mouseY);
}

void HeadlessEngine::SetFrameDriver(std::function<bool()> driver) { driver_ = std::move(driver); }

void HeadlessEngine::SetMousePosition(float x, float y) {
  input_.mouseX = x;
  input_.mouseY = y;
  input_.mouseOver = x >= 0 && y >= 0 && x < static_cast<float>(settings_.screenWidth) &&
                     y < static_cast<float>(settings_.screenHeight);
}

void HeadlessEngine::SetMouseOutside() { input_.mouseOver = false; }

void HeadlessEngine::SetButtons(bool left, bool right) {
  input_.leftButton = left;
  input_.rightButton = right;
}

void HeadlessEngine::PressKey(int key) { pendingKeys_.push_back(key); }

// A second call before the next frame replaces the count, whereas keys queue up.
void HeadlessEngine::SetWheel(int count) { pendingWheel_ = count; }

std::uint32_t HeadlessEngine::PixelAt(int x, int y) {
  const Canvas* canvas = FlushedCanvas();
  if (canvas == nullptr || x < 0 || y < 0 || x >= canvas->Width() || y >= canvas->Height()) {
    return 0;
  }
  // Forces the alpha byte to full: a stored 0xFE102030 reads as 0xFF102030.
  return canvas->Row(y)[x] | 0xFF000000u;
}

std::vector<std::uint32_t> HeadlessEngine::Picture() {
  const Canvas* canvas = FlushedCanvas();
  return canvas != nullptr ? canvas->Words() : std::vector<std::uint32_t>{};
}

bool HeadlessEngine::SaveScreenshot(const std::string& path) {
  const Canvas* canvas = FlushedCanvas();
  if (canvas == nullptr) {
    return false;
  }
  return image::WritePng(path, canvas->Pixels(), canvas->Width(), canvas->Height(), canvas->PitchWords());
}

}  // namespace torq
