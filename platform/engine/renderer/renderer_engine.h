// What the real window and the headless engine share: the engine's settings, the log, the
// input state, and all drawing and textures on an SDL renderer
// (always SDL's software renderer, so that both backends produce the same pixels).
//
// A backend makes the canvas in System_Initiate (CreateCanvas: the picture every frame is
// drawn into, and SDL's software renderer on it; DestroyCanvas ends it at shutdown), keeps
// the input state current and runs frames with RunFrameCallbacks.
//
// Drawing between Gfx_BeginScene and Gfx_EndScene is recorded and rasterised when the scene
// ends, and only if it changes the picture (frame_history.h); PresentCanvas then shows it.
// Drawing outside a scene is rasterised at once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_log.h"
#include "platform/engine/renderer/draw_list.h"
#include "platform/engine/renderer/frame_history.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace torq {

class RendererEngine : public Engine {
 public:
  RendererEngine() = default;
  RendererEngine(const RendererEngine&) = delete;
  RendererEngine& operator=(const RendererEngine&) = delete;
  ~RendererEngine() override;

  void System_SetState(EngineBoolState state, bool value) override;
  void System_SetState(EngineIntState state, int value) override;
  void System_SetState(EngineStringState state, const char* value) override;
  void System_SetState(EngineFuncState state, FrameFunc func) override;
  [[nodiscard]] WindowHandle System_GetState(EngineHandleState state) const override;
  [[nodiscard]] int System_GetState(EngineIntState state) const override;
  [[nodiscard]] bool System_GetState(EngineBoolState state) const override;
  [[nodiscard]] const char* System_GetState(EngineStringState state) const override;
  [[nodiscard]] LogSink& Log() override { return log_; }

  [[nodiscard]] int Input_GetKey() const override;
  [[nodiscard]] bool Input_IsMouseOver() const override;
  void Input_GetMousePos(float* x, float* y) const override;
  [[nodiscard]] bool Input_GetKeyState(int key) const override;
  [[nodiscard]] int Input_GetMouseWheel() const override;

  bool Gfx_BeginScene() override;
  void Gfx_Clear(std::uint32_t color) override;
  void Gfx_EndScene() override;
  void Gfx_RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color, float z = 0.5f) override;
  void Gfx_RenderQuad(const hgeQuad* quad) override;

  [[nodiscard]] HTEXTURE Texture_Load(const void* data, std::size_t size, bool mipmap = false) override;
  [[nodiscard]] HTEXTURE Texture_Load(const char* filename, bool mipmap = false) override;
  void Texture_Free(HTEXTURE tex) override;
  [[nodiscard]] int Texture_GetWidth(HTEXTURE tex, bool original = false) const override;
  [[nodiscard]] int Texture_GetHeight(HTEXTURE tex, bool original = false) const override;
  [[nodiscard]] std::uint32_t* Texture_Lock(HTEXTURE tex, bool readOnly = true) override;
  void Texture_Unlock(HTEXTURE tex) override;

  // Shuts the backend down (System_Shutdown), then frees the textures and the log.
  void Release() override;

  // Where a relative HGE_LOGFILE name is put instead of the user's state directory (the
  // tests and the scenario runner use it). Takes effect at the next System_Initiate.
  void SetLogDirectory(std::string directory);
  // Sees every logged line (not the title line), on the logging thread; see EngineLog.
  void SetLogObserver(EngineLog::Observer observer);
  // The file the log is written to; "" while none is open.
  [[nodiscard]] std::string LogFilePath() const;

  // Number of textures alive (tests check that nothing leaks).
  [[nodiscard]] std::size_t TextureCount() const { return textures_.size(); }
  // Scenes rasterised so far; a scene that would leave the picture as it is does not count.
  [[nodiscard]] std::int64_t RasterisedScenes() const { return rasterisedScenes_; }

 protected:
  struct InputState {
    bool mouseOver = false;
    float mouseX = 0;
    float mouseY = 0;
    bool leftButton = false;
    bool rightButton = false;
    int wheel = 0;  // this frame
    int key = 0;    // pressed this frame, 0 for none
  };

  struct Settings {
    std::string title;
    std::string logFile;
    int screenWidth = 1024;
    int screenHeight = 600;
    int screenBpp = 32;
    int fps = 60;
    bool windowed = true;
    bool dontSuspend = false;
    bool hideMouse = false;
    bool useSound = false;
    FrameFunc frameFunc;
    FrameFunc renderFunc;
  };

  // Makes the canvas (screen size, 0xAARRGGBB, black, like a fresh window) and the software
  // renderer that draws into it. False when SDL cannot make either.
  [[nodiscard]] bool CreateCanvas();
  // Drops every renderer copy of a texture, then the renderer and the canvas; the CPU
  // pixels stay, so textures survive. Does nothing without a canvas.
  void DestroyCanvas();
  // Rasterises what has been drawn so far (a scene's recorded commands too), so that the
  // canvas's pixels may be read. Nullptr without a canvas.
  [[nodiscard]] SDL_Surface* FlushedCanvas();
  // The next scene is rasterised and presented even when it would change nothing (the
  // window was exposed or resized).
  void ForceRedraw() { forceRedraw_ = true; }
  // Shows the canvas after a scene changed it; the window copies it to the screen.
  virtual void PresentCanvas() {}

  // Opens the log file named by HGE_LOGFILE, the title as its first line.
  void OpenLog();
  void CloseLog();

  // One frame: the frame function, then (unless it asked to stop)
  // the render function. True when the frame function asked to stop (or there is none).
  // `key` (the key pressed since the last frame) and `wheel` (the wheel steps since then)
  // are what Input_GetKey and Input_GetMouseWheel report during this frame only.
  bool RunFrameCallbacks(int key, int wheel);

  // HGE_TITLE changed while the engine runs.
  virtual void OnTitleChanged() {}

  Settings settings_;
  InputState input_;
  WindowHandle windowHandle_ = 0;
  bool initiated_ = false;

 private:
  struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
    SDL_Texture* uploaded = nullptr;    // the renderer's copy, made when first drawn
    bool stale = true;                  // pixels changed since the upload
    bool writeLocked = false;
    std::uint64_t version = 0;          // counts the changes of the pixels
  };

  [[nodiscard]] int MaxTextureSide() const;
  void DestroyRenderer();
  void Record(const DrawCommand& command);
  // Rasterises the scene's commands that are not on the canvas yet.
  void RasterisePending();
  void Rasterise(const DrawCommand& command);
  void DrawClear(std::uint32_t color);
  void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t color);
  void DrawQuad(const hgeQuad& quad);
  // Axis-aligned quads straight into the canvas (quad_blit.h); false for the rest.
  [[nodiscard]] bool DrawQuadDirectly(const hgeQuad& quad);
  // A texture's pixels are about to change or vanish: what the scene drew with it so far
  // must reach the canvas first.
  void BeforeTextureChange();
  [[nodiscard]] bool CanvasEquals(const std::vector<std::uint32_t>& pixels) const;
  void CopyCanvas(std::vector<std::uint32_t>& pixels) const;
  [[nodiscard]] SDL_Texture* Uploaded(HTEXTURE tex);
  [[nodiscard]] const Texture* Find(HTEXTURE tex) const;

  SDL_Surface* canvas_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool inScene_ = false;
  // Part of the scene reached the canvas early (it was read, or a texture changed in the
  // middle), so the scene cannot be compared with the picture before it.
  bool sceneFlushed_ = false;
  bool forceRedraw_ = false;
  std::vector<DrawCommand> scene_;
  std::size_t rasterisedCommands_ = 0;  // of scene_
  FrameHistory history_;
  std::vector<std::uint32_t> pictureBeforeScene_;
  std::int64_t rasterisedScenes_ = 0;
  // One white texel: SDL's software renderer ignores additive blending for untextured
  // triangles, so additive untextured quads are drawn as this texel stretched.
  SDL_Texture* whiteTexel_ = nullptr;
  std::unordered_map<HTEXTURE, Texture> textures_;
  HTEXTURE nextTexture_ = 1;
  EngineLog log_;
  std::string logDirectory_;
};

}  // namespace torq
