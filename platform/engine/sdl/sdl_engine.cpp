#include "platform/engine/sdl/sdl_engine.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/window_scale.h"

namespace torq {

int EngineKeyFromSdl(std::int32_t sdlKey) {
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return 0x70 + (sdlKey - SDLK_F1);
  switch (sdlKey) {
    case SDLK_ESCAPE: return HGEK_ESCAPE;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_APPLICATION:
    case SDLK_MENU: return HGEK_APPS;
    default: return 0;
  }
}

void SetDesktopApplicationId(const char* applicationId) {
  // SDL 2.26 reads the X11 window class and the Wayland application id from these variables
  // when its video backend starts (newer versions also take the application name hint). A
  // value the user has set is kept.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", applicationId, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", applicationId, 0);
  SDL_SetHint(SDL_HINT_APP_NAME, applicationId);
}

SdlEngine::~SdlEngine() { Release(); }

bool SdlEngine::System_Initiate(bool captionedWindow) {
  if (initiated_) {
    return true;
  }
  // Only video (with events) and timers: the joystick and game-controller subsystems would
  // open HID devices of their own, the controller among them.
  // The first click on a window without focus is a click, as players expect of a tool window.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The picture is rasterised on the CPU anyway; handing it to the window through an OpenGL
  // framebuffer would only add a GL rasteriser (a dozen threads and tens of megabytes on a
  // machine without a GPU) to copy it. The window's own framebuffer shows the same pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "No display: the window cannot be opened (%s).\n", SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  ChooseScale();
  wakeEvent_ = SDL_RegisterEvents(1);
  if (wakeEvent_ == static_cast<Uint32>(-1)) wakeEvent_ = 0;
  // SDL falls back to drivers that draw nowhere when there is no display; a window nobody
  // can see would leave the player waiting for nothing.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    std::fprintf(stderr, "No display: SDL's \"%s\" video driver shows no window.\n", driver);
    System_Shutdown();
    return false;
  }
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (!captionedWindow) {
    flags |= SDL_WINDOW_BORDERLESS;
  }
  window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings_.screenWidth * scale_, settings_.screenHeight * scale_, flags);
  if (window_ == nullptr) {
    System_Shutdown();
    return false;
  }
  if (!CreateCanvas()) {
    System_Shutdown();
    return false;
  }
  SetPresenter(this);
  SDL_ShowCursor(settings_.hideMouse ? SDL_DISABLE : SDL_ENABLE);
  PresentWholeCanvas();
  windowHandle_ = reinterpret_cast<WindowHandle>(window_);
  initiated_ = true;
  OpenLog();
  return true;
}

void SdlEngine::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_KEYDOWN:
        if (event.key.repeat == 0) {
          if (int key = EngineKeyFromSdl(event.key.keysym.sym); key != 0) {
            if ((event.key.keysym.mod & KMOD_SHIFT) != 0) key |= HGEK_SHIFT_HELD;
            if ((event.key.keysym.mod & KMOD_CTRL) != 0) key |= HGEK_CTRL_HELD;
            frameKey_ = key;
          }
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) leftPressedSinceFrame_ = true;
        if (event.button.button == SDL_BUTTON_RIGHT) rightPressedSinceFrame_ = true;
        break;
      case SDL_MOUSEWHEEL: {
        const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        frameWheel_ += steps;
        break;
      }
      case SDL_WINDOWEVENT:
        // What the desktop showed of the window is gone (uncovered, resized, restored):
        // the next frame is drawn and presented whether or not it changed.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED || event.window.event == SDL_WINDOWEVENT_RESTORED) {
          ForceRedraw();
        }
        break;
      case SDL_QUIT:
        // The desktop asked the window to close (a close shortcut, the task bar): treat it
        // as Escape, so that the program's exit confirmation decides, as for the close button.
        frameKey_ = HGEK_ESCAPE;
        break;
      default: break;
    }
  }
}

void SdlEngine::SamplePointer() {
  int x = 0;
  int y = 0;
  const Uint32 buttons = SDL_GetMouseState(&x, &y);
  // While a button is held SDL keeps the pointer's focus on the window even outside it,
  // so a drag goes on when the pointer runs ahead of the window.
  input_.mouseOver = SDL_GetMouseFocus() == window_;
  input_.mouseX = static_cast<float>(UnscaledCoordinate(x, scale_));
  input_.mouseY = static_cast<float>(UnscaledCoordinate(y, scale_));
  input_.leftButton = (buttons & SDL_BUTTON_LMASK) != 0 || leftPressedSinceFrame_;
  input_.rightButton = (buttons & SDL_BUTTON_RMASK) != 0 || rightPressedSinceFrame_;
  leftPressedSinceFrame_ = false;
  rightPressedSinceFrame_ = false;
}

bool SdlEngine::System_Start() {
  if (!initiated_ || !settings_.frameFunc) {
    return false;
  }
  using Clock = std::chrono::steady_clock;
  const auto frameTime =
      std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000) / settings_.fps);
  // Frames are due on a fixed grid; a sleep that overshoots by a fraction of a millisecond
  // makes one frame a little late, not the ones after it.
  auto nextFrame = Clock::now();
  for (;;) {
    PumpEvents();
    SamplePointer();
    const bool stop = RunFrameCallbacks(std::exchange(frameKey_, 0), std::exchange(frameWheel_, 0));
    if (stop) {
      break;
    }
    nextFrame += frameTime;
    const auto now = Clock::now();
    if (now > nextFrame + frameTime) {
      nextFrame = now;  // far behind (the machine slept, a dialog was open): no burst of catch-up frames
    }
    std::this_thread::sleep_until(nextFrame);
    if (const int wait = IdleWaitMilliseconds(); wait >= 0) {
      // Nothing moves by itself: sleep until the window system has an event for us (one
      // that came during the sleep above ends the wait at once), or the program's limit.
      // The frame after it starts the frame grid afresh.
      (void)SDL_WaitEventTimeout(nullptr, wait);
      nextFrame = Clock::now();
    }
  }
  return true;
}

void SdlEngine::System_Wake() {
  // Any thread: SDL's event queue is thread-safe, and an event wakes a waiting loop.
  if (wakeEvent_ == 0) return;
  SDL_Event event{};
  event.type = wakeEvent_;
  (void)SDL_PushEvent(&event);
}

void SdlEngine::Present(const Canvas& canvas, std::span<const PixelRect> damage) {
  if (window_ == nullptr || canvas.Empty() || damage.empty()) return;
  // The window's surface is made afresh after a resize; SDL hands out the current one.
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen == nullptr) return;
  SDL_Surface* source = nullptr;
  if (scale_ > 1) {
    source = EnlargedCanvas(canvas, damage);
  } else {
    // The canvas's pixels seen as an SDL picture (no copy), copied as they stand: the
    // window's format has no alpha, so the top byte is dropped.
    source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(canvas.Pixels()), canvas.Width(),
                                                canvas.Height(), 32, canvas.PitchWords() * 4, SDL_PIXELFORMAT_ARGB8888);
  }
  if (source == nullptr) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  std::vector<SDL_Rect> rects;
  rects.reserve(damage.size());
  for (const PixelRect& r : damage) {
    SDL_Rect from{r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_};
    SDL_Rect to = from;
    SDL_BlitSurface(source, &from, screen, &to);
    rects.push_back(from);
  }
  if (source != enlarged_) SDL_FreeSurface(source);
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlEngine::System_Shutdown() {
  SetPresenter(nullptr);
  DestroyCanvas();
  if (enlarged_ != nullptr) {
    SDL_FreeSurface(enlarged_);
    enlarged_ = nullptr;
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  scale_ = 1;
  if (sdlStarted_) {
    wakeEvent_ = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
    sdlStarted_ = false;
  }
  windowHandle_ = 0;
  initiated_ = false;
  CloseLog();
}

void SdlEngine::OnTitleChanged() {
  if (window_ != nullptr) {
    SDL_SetWindowTitle(window_, settings_.title.c_str());
  }
}

void SdlEngine::Window_GetRect(int& left, int& top, int& width, int& height) const {
  left = top = 0;
  width = settings_.screenWidth;
  height = settings_.screenHeight;
  if (window_ != nullptr) {
    SDL_GetWindowPosition(window_, &left, &top);
    SDL_GetWindowSize(window_, &width, &height);
    width /= scale_;
    height /= scale_;
  }
}

void SdlEngine::Window_Move(int left, int top, int width, int height) {
  if (window_ == nullptr) return;
  SDL_SetWindowPosition(window_, left, top);
  int currentWidth = 0;
  int currentHeight = 0;
  SDL_GetWindowSize(window_, &currentWidth, &currentHeight);
  // The size asked for is the picture's; the window shows it enlarged.
  width *= scale_;
  height *= scale_;
  if (width > 0 && height > 0 && (width != currentWidth || height != currentHeight)) {
    SDL_SetWindowSize(window_, width, height);
  }
}

void SdlEngine::Window_Minimise() {
  if (window_ != nullptr) SDL_MinimizeWindow(window_);
}

void SdlEngine::Input_GetCursorScreenPos(int& x, int& y) const {
  x = y = 0;
  if (!sdlStarted_) return;
  (void)SDL_GetGlobalMouseState(&x, &y);
}

namespace {
SDL_HitTestResult TitleBandHitTest(SDL_Window* /*window*/, const SDL_Point* point, void* data) {
  const auto* engine = static_cast<const SdlEngine*>(data);
  const int scale = engine->WindowScale();
  return engine->InDragArea(UnscaledCoordinate(point->x, scale), UnscaledCoordinate(point->y, scale))
             ? SDL_HITTEST_DRAGGABLE
             : SDL_HITTEST_NORMAL;
}
}  // namespace

bool SdlEngine::Window_SetDragArea(const WindowDragArea& area) {
  dragArea_ = area;
  if (window_ == nullptr) return false;
  // Only the desktop can move a window on every desktop (a Wayland client cannot place its
  // own), so the band is declared a drag area and the desktop does the moving.
  return SDL_SetWindowHitTest(window_, TitleBandHitTest, this) == 0;
}

void SdlEngine::ChooseScale() {
  ScaleEnvironment environment;
  environment.requested = scaleRequest_;
  environment.desktopScale = SDL_getenv("GDK_SCALE");
  float dpi = 0.0f;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0) environment.displayDpi = dpi;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    environment.screenWidth = usable.w;
    environment.screenHeight = usable.h;
  }
  SDL_ClearError();  // a display that tells no density is no failure
  scale_ = ChooseWindowScale(environment, settings_.screenWidth, settings_.screenHeight);
}

SDL_Surface* SdlEngine::EnlargedCanvas(const Canvas& canvas, std::span<const PixelRect> damage) {
  const int width = canvas.Width() * scale_;
  const int height = canvas.Height() * scale_;
  if (enlarged_ == nullptr || enlarged_->w != width || enlarged_->h != height) {
    if (enlarged_ != nullptr) SDL_FreeSurface(enlarged_);
    enlarged_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (enlarged_ == nullptr) return nullptr;
  }
  // Every canvas pixel becomes a scale x scale block: no filtering, so the enlarged picture
  // is exactly the canvas with each pixel repeated.
  auto* pixels = static_cast<Uint8*>(enlarged_->pixels);
  for (const PixelRect& r : damage) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      const std::uint32_t* source = canvas.Pixels() + static_cast<std::size_t>(y) * canvas.PitchWords();
      auto* firstRow = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * scale_ * enlarged_->pitch);
      for (int x = r.x; x < r.x + r.w; ++x) {
        for (int k = 0; k < scale_; ++k) firstRow[x * scale_ + k] = source[x];
      }
      for (int k = 1; k < scale_; ++k) {
        auto* row = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y * scale_ + k) * enlarged_->pitch);
        std::memcpy(row + r.x * scale_, firstRow + r.x * scale_,
                    static_cast<std::size_t>(r.w * scale_) * sizeof(Uint32));
      }
    }
  }
  return enlarged_;
}

}  // namespace torq
