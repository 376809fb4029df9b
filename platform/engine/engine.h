// The engine: one window, a fixed-rate frame loop, pointer and key input, lines, quads,
// textures, sprites, bitmap fonts and the log file the program writes. All program drawing
// and input goes through this interface; the backends (a real SDL window, or a headless software surface
// for tests and the scenario runner) live in platform/engine/<backend>/.
//
// Every call comes from the main thread except the log's, which workers write as well, and
// the picture decoder's (Texture_FileDecoder), which is made for a worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/window_drag_area.h"
#include "platform/log/log_sink.h"

namespace torq {

using HTEXTURE = std::uintptr_t;  // 0 is "no texture"
using WindowHandle = std::uintptr_t;

// Values for System_SetState.
enum EngineBoolState { HGE_WINDOWED, HGE_DONTSUSPEND, HGE_HIDEMOUSE, HGE_USESOUND };
enum EngineIntState { HGE_SCREENWIDTH, HGE_SCREENHEIGHT, HGE_SCREENBPP, HGE_FPS };
enum EngineStringState { HGE_TITLE, HGE_LOGFILE };
enum EngineFuncState { HGE_FRAMEFUNC, HGE_RENDERFUNC };
enum EngineHandleState { HGE_HWND };

// Key codes.
constexpr int HGEK_LBUTTON = 0x01;
constexpr int HGEK_RBUTTON = 0x02;
constexpr int HGEK_ESCAPE = 0x1B;
constexpr int HGEK_TAB = 0x09;
constexpr int HGEK_ENTER = 0x0D;
constexpr int HGEK_SPACE = 0x20;
constexpr int HGEK_LEFT = 0x25;
constexpr int HGEK_UP = 0x26;
constexpr int HGEK_RIGHT = 0x27;
constexpr int HGEK_DOWN = 0x28;
constexpr int HGEK_APPS = 0x5D;  // the Menu key
constexpr int HGEK_F10 = 0x79;
// Added to the code of Input_GetKey while Shift or Ctrl is held (neither alone is a key).
constexpr int HGEK_SHIFT_HELD = 0x1000;
constexpr int HGEK_CTRL_HELD = 0x2000;

// Text alignment for hgeFont.
constexpr int HGETEXT_LEFT = 0;
constexpr int HGETEXT_RIGHT = 1;
constexpr int HGETEXT_CENTER = 2;

// Blend modes for quads, combined with |. Colour: the vertex colour multiplies the texel
// (COLORMUL); COLORADD is accepted but drawn as COLORMUL. Alpha: ALPHABLEND is the usual
// "source over" blend, ALPHAADD adds the source (weighted by its alpha) to the screen.
// There is no depth buffer: quads are drawn in call order and depth is ignored.
constexpr int BLEND_COLORMUL = 0;
constexpr int BLEND_COLORADD = 1;
constexpr int BLEND_ALPHAADD = 0;
constexpr int BLEND_ALPHABLEND = 2;
constexpr int BLEND_NOZWRITE = 0;
constexpr int BLEND_ZWRITE = 4;
constexpr int BLEND_DEFAULT = BLEND_COLORMUL | BLEND_ALPHABLEND | BLEND_NOZWRITE;

// Positions are window pixels: a quad from (0, 0) to (10, 10) covers pixels 0 to 9 in
// each direction, and a textured quad whose size equals its texture rectangle copies the
// texels one to one (nearest sampling, no filtering).
struct hgeVertex {
  float x = 0, y = 0, z = 0;
  std::uint32_t col = 0;  // ARGB
  float tx = 0, ty = 0;   // texture coordinates, 0..1
};

struct hgeQuad {
  hgeVertex v[4];    // top-left, top-right, bottom-right, bottom-left
  HTEXTURE tex = 0;  // 0: untextured
  int blend = BLEND_DEFAULT;
};

using FrameFunc = std::function<bool()>;

// A picture decoded into the pixels a texture holds: width * height words, row by row,
// 0xAARRGGBB.
struct TexturePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};
// Reads and decodes a picture file as Texture_Load does, into pixels for Texture_Create;
// nullopt for what Texture_Load refuses. It holds nothing of the engine that made it, so any
// thread may call it, also after the engine has gone.
using PictureFileDecoder = std::function<std::optional<TexturePixels>(const std::string& path)>;

// Ownership: hgeCreate (engine_factory.h) hands out a std::unique_ptr<Engine>; the headless
// engine is constructed directly. Release() shuts the engine down (if it is running) and
// frees every texture and the log file; the object itself dies with its owner. Release
// may be called more than once.
//
// The window handle (System_GetState(HGE_HWND)) is the SDL_Window* of the real window,
// cast to an integer; the headless engine returns a nonzero token that is no window.
class Engine {
 public:
  virtual ~Engine() = default;

  // System
  virtual void System_SetState(EngineBoolState state, bool value) = 0;
  virtual void System_SetState(EngineIntState state, int value) = 0;
  virtual void System_SetState(EngineStringState state, const char* value) = 0;
  virtual void System_SetState(EngineFuncState state, FrameFunc func) = 0;
  // captionedWindow false: a borderless pop-up window with a minimise box.
  [[nodiscard]] virtual bool System_Initiate(bool captionedWindow) = 0;
  [[nodiscard]] virtual WindowHandle System_GetState(EngineHandleState state) const = 0;
  [[nodiscard]] virtual int System_GetState(EngineIntState state) const = 0;
  [[nodiscard]] virtual bool System_GetState(EngineBoolState state) const = 0;
  // The stored text; "" when never set. Valid until the state is set again.
  [[nodiscard]] virtual const char* System_GetState(EngineStringState state) const = 0;
  // Runs the frame loop; false when there is no frame function or the engine is not
  // initiated, true when the loop ended normally.
  virtual bool System_Start() = 0;
  virtual void System_Shutdown() = 0;
  // The log file, HGE_LOGFILE: a relative name lives in the user's state directory
  // ($XDG_STATE_HOME/torq-customizer, else ~/.local/state/torq-customizer), an absolute one
  // is used as it stands. System_Initiate creates it afresh with the window title as its
  // first line; every line written to the sink is appended and flushed. The sink lives as
  // long as the engine and takes lines from any thread.
  [[nodiscard]] virtual LogSink& Log() = 0;

  // Safe from any thread: a wait of the real window's loop for events (System_AllowIdleWait)
  // ends at once, so that what a worker posted (a device change) is taken by the next frame.
  // The headless engine never waits.
  virtual void System_Wake() {}

  // Called by the frame or render function of a frame after which nothing on the screen
  // moves by itself (no tween, fade, countdown or worker running): the real window's loop
  // may then, instead of running the next frame on time, wait for the window system's next
  // event (input, an expose, a device change), for at most maxWaitMs milliseconds. It
  // applies to the wait after this frame only; the headless engine runs its frames as
  // ever.
  virtual void System_AllowIdleWait(int maxWaitMs) { (void)maxWaitMs; }

  // Window placement in screen pixels (the drag by the top band and start-up step 9 use it).
  virtual void Window_GetRect(int& left, int& top, int& width, int& height) const = 0;
  virtual void Window_Move(int left, int top, int width, int height) = 0;
  virtual void Window_Minimise() = 0;
  virtual void Input_GetCursorScreenPos(int& x, int& y) const = 0;
  // Hands the desktop the part of the window a press moves it by (in the picture's
  // pixels), so that the desktop moves the window itself. True when this backend does so;
  // false when the program has to move the window with Window_Move (the headless engine).
  virtual bool Window_SetDragArea(const WindowDragArea& area) {
    (void)area;
    return false;
  }

  // Input
  [[nodiscard]] virtual int Input_GetKey() const = 0;
  [[nodiscard]] virtual bool Input_IsMouseOver() const = 0;
  virtual void Input_GetMousePos(float* x, float* y) const = 0;
  [[nodiscard]] virtual bool Input_GetKeyState(int key) const = 0;
  [[nodiscard]] virtual int Input_GetMouseWheel() const = 0;

  // Graphics
  virtual bool Gfx_BeginScene() = 0;
  virtual void Gfx_Clear(std::uint32_t color) = 0;
  virtual void Gfx_EndScene() = 0;
  virtual void Gfx_RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color, float z = 0.5f) = 0;
  virtual void Gfx_RenderQuad(const hgeQuad* quad) = 0;

  // Textures. Texture_Load returns 0 for anything that is not a whole PNG, JPEG or BMP
  // picture the renderer can hold (at most 16384 pixels a side and 64 Mi pixels in all).
  // The file form reads only a regular file and never blocks on a pipe or device.
  // Textures have exactly the picture's size, so both values of the `original` flag of
  // Texture_GetWidth/Height give the same number. Textures may be loaded before
  // System_Initiate; they live until Texture_Free or Release.
  [[nodiscard]] virtual HTEXTURE Texture_Load(const void* data, std::size_t size, bool mipmap = false) = 0;
  [[nodiscard]] virtual HTEXTURE Texture_Load(const char* filename, bool mipmap = false) = 0;
  // Texture_Load(filename) in two steps, for a picture too large to decode within a frame:
  // the decoder runs on a worker, and the frame makes the texture of its pixels, taking
  // them over instead of copying them (a large picture is hundreds of megabytes). 0 when
  // the pixels are not width * height words of a picture the renderer can hold.
  [[nodiscard]] virtual PictureFileDecoder Texture_FileDecoder() const = 0;
  [[nodiscard]] virtual HTEXTURE Texture_Create(TexturePixels pixels) = 0;
  virtual void Texture_Free(HTEXTURE tex) = 0;
  [[nodiscard]] virtual int Texture_GetWidth(HTEXTURE tex, bool original = false) const = 0;
  [[nodiscard]] virtual int Texture_GetHeight(HTEXTURE tex, bool original = false) const = 0;
  // 32-bit ARGB pixels, row by row, Texture_GetWidth pixels a row; nullptr for a bad handle.
  // The pointer stays valid until Texture_Free; a lock with readOnly false makes the next
  // drawing use the changed pixels once Texture_Unlock is called.
  [[nodiscard]] virtual std::uint32_t* Texture_Lock(HTEXTURE tex, bool readOnly = true) = 0;
  virtual void Texture_Unlock(HTEXTURE tex) = 0;

  virtual void Release() = 0;
};

}  // namespace torq
