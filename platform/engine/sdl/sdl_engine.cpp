#include "platform/engine/sdl/sdl_engine.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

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
                             settings_.screenWidth, settings_.screenHeight, flags);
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
  x11Library_ = SDL_LoadObject("libX11.so.6");
  x11QueryPointer_ = x11Library_ != nullptr ? SDL_LoadFunction(x11Library_, "XQueryPointer") : nullptr;
  SDL_ClearError();  // a missing libX11 (Wayland) is not an error of ours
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
          if (const int key = EngineKeyFromSdl(event.key.keysym.sym); key != 0) frameKey_ = key;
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
      default:
        break;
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
  input_.mouseX = static_cast<float>(x);
  input_.mouseY = static_cast<float>(y);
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
  const auto frameTime = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000) /
                                                                     settings_.fps);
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

void SdlEngine::OnDeviceChangeQueued() {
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
  // The canvas's pixels seen as an SDL picture (no copy), copied as they stand: the
  // window's format has no alpha, so the top byte is dropped.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(canvas.Pixels()), canvas.Width(),
                                                           canvas.Height(), 32, canvas.PitchWords() * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
  if (source == nullptr) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  std::vector<SDL_Rect> rects;
  rects.reserve(damage.size());
  for (const PixelRect& r : damage) {
    SDL_Rect from{r.x, r.y, r.w, r.h};
    SDL_Rect to = from;
    SDL_BlitSurface(source, &from, screen, &to);
    rects.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
  }
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlEngine::System_Shutdown() {
  SetPresenter(nullptr);
  DestroyCanvas();
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  x11QueryPointer_ = nullptr;
  if (x11Library_ != nullptr) {
    SDL_UnloadObject(x11Library_);
    x11Library_ = nullptr;
  }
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
  }
}

void SdlEngine::Window_Move(int left, int top, int width, int height) {
  if (window_ == nullptr) return;
  SDL_SetWindowPosition(window_, left, top);
  int currentWidth = 0;
  int currentHeight = 0;
  SDL_GetWindowSize(window_, &currentWidth, &currentHeight);
  if (width > 0 && height > 0 && (width != currentWidth || height != currentHeight)) {
    SDL_SetWindowSize(window_, width, height);
  }
}

void SdlEngine::Window_Minimise() {
  if (window_ != nullptr) SDL_MinimizeWindow(window_);
}

bool SdlEngine::QueryX11Pointer(int& x, int& y) const {
  if (x11QueryPointer_ == nullptr || window_ == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  using QueryPointer = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*);
  const auto query = reinterpret_cast<QueryPointer>(x11QueryPointer_);
  Window root = 0;
  Window child = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int mask = 0;
  return query(info.info.x11.display, info.info.x11.window, &root, &child, &x, &y, &windowX, &windowY, &mask) != 0;
}

void SdlEngine::Input_GetCursorScreenPos(int& x, int& y) const {
  x = y = 0;
  if (!sdlStarted_) return;
  // SDL's global pointer position on X11 is a cache refreshed by input events that not every
  // X server sends for plain motion, so the window drag would stall on it: ask the server.
  if (QueryX11Pointer(x, y)) return;
  (void)SDL_GetGlobalMouseState(&x, &y);
}

}  // namespace torq
