// What the real window and the headless engine share: the engine's settings, the log, the
// input state, and all drawing and textures: the canvas (canvas.h) and the software
// rasteriser that draws into it (software_raster.h), the same for every backend, so that they
// all produce the same pixels. No window system is involved here.
//
// A backend makes the canvas in System_Initiate (CreateCanvas; DestroyCanvas ends it at
// shutdown), names the presenter that shows it (SetPresenter), keeps the input state current
// and runs frames with RunFrameCallbacks.
//
// Drawing between Gfx_BeginScene and Gfx_EndScene is recorded and rasterised when the scene
// ends, and only where it can change the picture (damage.h): the tiles under the commands
// that differ from the last scene's and the tiles not yet known to be settled. The
// presenter then gets the rectangles that changed. Drawing outside a scene is rasterised at
// once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_log.h"
#include "platform/engine/renderer/canvas.h"
#include "platform/engine/renderer/damage.h"
#include "platform/engine/renderer/draw_list.h"
#include "platform/engine/renderer/quad_blit.h"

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
  void System_AllowIdleWait(int maxWaitMs) override;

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
  [[nodiscard]] PictureFileDecoder Texture_FileDecoder() const override;
  [[nodiscard]] HTEXTURE Texture_Create(TexturePixels pixels) override;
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
  // Pixels rasterised by scenes so far (a full frame counts its width x height).
  [[nodiscard]] std::int64_t RasterisedPixels() const { return rasterisedPixels_; }
  // What the program allowed after the frame so far (System_AllowIdleWait): the longest wait
  // in milliseconds, -1 for none; clears it. Frames clear it as they start.
  [[nodiscard]] int TakeIdleWaitAllowance() { return std::exchange(idleWaitMs_, -1); }
  // Every scene rasterised over the whole canvas, as if nothing were known about the last
  // one: the reference the damage tests and benchmarks compare with. Off by default.
  void SetFullRedraw(bool full) { fullRedraw_ = full; }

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

  // Makes the canvas (screen size, 0xAARRGGBB, black, like a fresh window). False when it
  // cannot be had.
  [[nodiscard]] bool CreateCanvas();
  // Drops the canvas; textures survive. Does nothing without a canvas.
  void DestroyCanvas();
  // Rasterises what has been drawn so far (a scene's recorded commands too), so that the
  // canvas's pixels may be read. Nullptr without a canvas.
  [[nodiscard]] const Canvas* FlushedCanvas();
  // The next scene is rasterised in full and presented whole even when it would change
  // nothing (the window was exposed or resized).
  void ForceRedraw() { forceRedraw_ = true; }
  // Who shows the canvas (nullptr: nobody, as headless). Not owned.
  void SetPresenter(CanvasPresenter* presenter) { presenter_ = presenter; }
  // Hands the whole canvas to the presenter.
  void PresentWholeCanvas();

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
  // How long the loop may wait for an event after the frame just run: -1 when it must run
  // the next frame on time (the program did not allow it, or the picture is not yet known to
  // be settled, so the next frame may still change it). A device change posted meanwhile
  // ends the wait through System_Wake.
  [[nodiscard]] int IdleWaitMilliseconds() const;

  Settings settings_;
  InputState input_;
  WindowHandle windowHandle_ = 0;
  bool initiated_ = false;

 private:
  struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
    // While the texture is locked for writing, drawing uses the pixels as they were when
    // the lock was taken.
    std::vector<std::uint32_t> lockedCopy;
    bool writeLocked = false;
    std::uint64_t version = 0;  // counts the changes of the pixels
    // Running counts of the texels that are not opaque (software_raster.h), made when first
    // asked for and for the version they were made of.
    std::vector<std::uint16_t> notOpaqueCounts;
    std::uint64_t countedVersion = 0;
    bool counted = false;
  };

  [[nodiscard]] bool HasCanvas() const { return !canvas_.Empty(); }
  void Record(const DrawCommand& command);
  // Rasterises the scene's commands that are not on the canvas yet, over the whole canvas.
  void RasterisePending();
  void Rasterise(const DrawCommand& command, const PixelRect& clip);
  // The scene's commands whose footprints meet the rectangle, clipped to it, from the last
  // one that covers all of it with pixels of its own (what comes before that is overdrawn).
  void RasteriseScene(const PixelRect& clip);
  // The picture after the scene's first prefixLength_ commands, kept for the tiles that had
  // it drawn: where one of those commands covers a rectangle with pixels of its own, that
  // picture follows from the commands alone, so a later scene that begins with the same
  // commands copies it instead of drawing them again (a list scrolling over the boxes
  // behind it). Forgotten when the scenes begin differently.
  void KeepPrefix(std::size_t commonPrefix);
  // What a command of the scene covers with pixels of its own (QuadOpaqueCover).
  [[nodiscard]] const PixelRect& SceneCover(std::size_t index);
  // The texels of a texture as drawing sees them, with their opacity counts.
  [[nodiscard]] bool TexelsOf(HTEXTURE tex, TexelSource& texels);
  // A texture's pixels are about to change or vanish: what the scene drew with it so far
  // must reach the canvas first.
  void BeforeTextureChange();
  // Nothing is known of the last scene any more: the next one is drawn in full.
  void ForgetLastScene();
  void RememberScene();
  void Present(const TileSet& tiles);
  [[nodiscard]] bool LastSceneUses(HTEXTURE tex) const;
  [[nodiscard]] const Texture* Find(HTEXTURE tex) const;

  Canvas canvas_;
  CanvasPresenter* presenter_ = nullptr;
  bool inScene_ = false;
  // Part of the scene reached the canvas early (it was read, or a texture changed in the
  // middle), so the scene cannot be compared with the one before it.
  bool sceneFlushed_ = false;
  bool forceRedraw_ = false;
  bool fullRedraw_ = false;
  std::vector<DrawCommand> scene_;
  std::vector<PixelRect> sceneFootprints_;
  std::vector<std::uint64_t> sceneHashes_;
  // What each command covers with pixels of its own, worked out when first needed.
  std::vector<PixelRect> sceneCovers_;
  std::vector<std::uint8_t> coverKnown_;
  std::size_t rasterisedCommands_ = 0;  // of scene_
  // The last rasterised scene and its footprints; lastKnown_ false when the picture has
  // changed since in a way the scene does not tell.
  std::vector<DrawCommand> lastScene_;
  std::vector<PixelRect> lastFootprints_;
  std::vector<std::uint64_t> lastHashes_;
  bool lastKnown_ = false;
  // Tiles where drawing the last scene again might still change the picture.
  TileSet unsettled_;
  TileSet changed_;
  TileSet present_;
  std::vector<PixelRect> rects_;
  std::vector<std::uint32_t> pictureBefore_;
  std::vector<DrawCommand> prefixCommands_;
  std::vector<std::uint32_t> prefixPicture_;
  TileSet prefixTiles_;
  bool usePrefix_ = false;
  std::int64_t rasterisedScenes_ = 0;
  std::int64_t rasterisedPixels_ = 0;
  int idleWaitMs_ = -1;  // allowed by the frame just run
  std::unordered_map<HTEXTURE, Texture> textures_;
  HTEXTURE nextTexture_ = 1;
  EngineLog log_;
  std::string logDirectory_;
};

}  // namespace torq
