#include "platform/engine/renderer/renderer_engine.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <utility>

#include "platform/engine/image/image_codec.h"
#include "platform/engine/renderer/line_raster.h"
#include "platform/engine/renderer/quad_blit.h"

namespace torq {
namespace {

SDL_Color ToSdlColor(std::uint32_t argb) {
  return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                   static_cast<Uint8>(argb >> 24)};
}

SDL_BlendMode ToSdlBlend(int blend) {
  return (blend & BLEND_ALPHABLEND) != 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD;
}

}  // namespace

RendererEngine::~RendererEngine() {
  // Backends destroy their renderer (DestroyRenderer) when they shut down; what is left is
  // CPU memory.
  textures_.clear();
}

// ---- settings ----

void RendererEngine::System_SetState(EngineBoolState state, bool value) {
  switch (state) {
    case HGE_WINDOWED: settings_.windowed = value; break;
    case HGE_DONTSUSPEND: settings_.dontSuspend = value; break;
    case HGE_HIDEMOUSE: settings_.hideMouse = value; break;
    case HGE_USESOUND: settings_.useSound = value; break;
  }
}

void RendererEngine::System_SetState(EngineIntState state, int value) {
  // The window size is fixed once the engine runs.
  switch (state) {
    case HGE_SCREENWIDTH:
      if (!initiated_ && value > 0) settings_.screenWidth = value;
      break;
    case HGE_SCREENHEIGHT:
      if (!initiated_ && value > 0) settings_.screenHeight = value;
      break;
    case HGE_SCREENBPP: settings_.screenBpp = value; break;
    case HGE_FPS:
      if (value > 0) settings_.fps = value;
      break;
  }
}

void RendererEngine::System_SetState(EngineStringState state, const char* value) {
  const std::string text = value != nullptr ? value : "";
  switch (state) {
    case HGE_TITLE:
      settings_.title = text;
      if (initiated_) OnTitleChanged();
      break;
    case HGE_LOGFILE:
      settings_.logFile = text;
      if (initiated_) OpenLog();
      break;
  }
}

void RendererEngine::System_SetState(EngineFuncState state, FrameFunc func) {
  switch (state) {
    case HGE_FRAMEFUNC: settings_.frameFunc = std::move(func); break;
    case HGE_RENDERFUNC: settings_.renderFunc = std::move(func); break;
  }
}

WindowHandle RendererEngine::System_GetState(EngineHandleState /*state*/) const { return windowHandle_; }

int RendererEngine::System_GetState(EngineIntState state) const {
  switch (state) {
    case HGE_SCREENWIDTH: return settings_.screenWidth;
    case HGE_SCREENHEIGHT: return settings_.screenHeight;
    case HGE_SCREENBPP: return settings_.screenBpp;
    case HGE_FPS: return settings_.fps;
  }
  return 0;
}

bool RendererEngine::System_GetState(EngineBoolState state) const {
  switch (state) {
    case HGE_WINDOWED: return settings_.windowed;
    case HGE_DONTSUSPEND: return settings_.dontSuspend;
    case HGE_HIDEMOUSE: return settings_.hideMouse;
    case HGE_USESOUND: return settings_.useSound;
  }
  return false;
}

const char* RendererEngine::System_GetState(EngineStringState state) const {
  switch (state) {
    case HGE_TITLE: return settings_.title.c_str();
    case HGE_LOGFILE: return settings_.logFile.c_str();
  }
  return "";
}

// ---- log ----

void RendererEngine::SetLogDirectory(std::string directory) { logDirectory_ = std::move(directory); }

void RendererEngine::SetLogObserver(EngineLog::Observer observer) { log_.SetObserver(std::move(observer)); }

std::string RendererEngine::LogFilePath() const { return log_.IsOpen() ? log_.Path() : ""; }

void RendererEngine::OpenLog() {
  if (settings_.logFile.empty()) {
    log_.Close();
    return;
  }
  // A log that cannot be created is not fatal: the program runs without one.
  (void)log_.Open(ResolveLogPath(settings_.logFile, logDirectory_), settings_.title);
}

void RendererEngine::CloseLog() { log_.Close(); }

// ---- frames ----

bool RendererEngine::RunFrameCallbacks(int key, int wheel) {
  input_.key = key;
  input_.wheel = wheel;
  const bool stop = !settings_.frameFunc || settings_.frameFunc();
  if (!stop && settings_.renderFunc) {
    (void)settings_.renderFunc();
  }
  input_.key = 0;
  input_.wheel = 0;
  return stop;
}

// ---- input ----

int RendererEngine::Input_GetKey() const { return input_.key; }

bool RendererEngine::Input_IsMouseOver() const { return input_.mouseOver; }

void RendererEngine::Input_GetMousePos(float* x, float* y) const {
  if (x != nullptr) *x = input_.mouseX;
  if (y != nullptr) *y = input_.mouseY;
}

bool RendererEngine::Input_GetKeyState(int key) const {
  switch (key) {
    case HGEK_LBUTTON: return input_.leftButton;
    case HGEK_RBUTTON: return input_.rightButton;
    default: return false;
  }
}

int RendererEngine::Input_GetMouseWheel() const { return input_.wheel; }

// ---- drawing ----

bool RendererEngine::CreateCanvas() {
  if (canvas_ != nullptr) return true;
  canvas_ = SDL_CreateRGBSurfaceWithFormat(0, settings_.screenWidth, settings_.screenHeight, 32,
                                           SDL_PIXELFORMAT_ARGB8888);
  if (canvas_ == nullptr) return false;
  // The canvas is copied to the window as it stands, never blended onto it.
  SDL_SetSurfaceBlendMode(canvas_, SDL_BLENDMODE_NONE);
  renderer_ = SDL_CreateSoftwareRenderer(canvas_);
  if (renderer_ == nullptr) {
    SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    return false;
  }
  DrawClear(0xFF000000);
  SDL_RenderFlush(renderer_);
  history_.Forget();
  return true;
}

void RendererEngine::DestroyCanvas() {
  DestroyRenderer();
  if (canvas_ != nullptr) {
    SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
  }
}

void RendererEngine::DestroyRenderer() {
  inScene_ = false;
  scene_.clear();
  rasterisedCommands_ = 0;
  history_.Forget();
  if (renderer_ == nullptr) return;
  for (auto& [handle, texture] : textures_) {
    if (texture.uploaded != nullptr) {
      SDL_DestroyTexture(texture.uploaded);
      texture.uploaded = nullptr;
    }
    texture.stale = true;
  }
  if (whiteTexel_ != nullptr) {
    SDL_DestroyTexture(whiteTexel_);
    whiteTexel_ = nullptr;
  }
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

SDL_Surface* RendererEngine::FlushedCanvas() {
  if (renderer_ == nullptr) return nullptr;
  if (inScene_ && rasterisedCommands_ < scene_.size()) {
    RasterisePending();
    sceneFlushed_ = true;
  }
  SDL_RenderFlush(renderer_);
  return canvas_;
}

bool RendererEngine::Gfx_BeginScene() {
  if (renderer_ == nullptr) return false;
  if (!inScene_) {
    inScene_ = true;
    sceneFlushed_ = false;
    scene_.clear();
    rasterisedCommands_ = 0;
  }
  return true;
}

void RendererEngine::Gfx_EndScene() {
  if (renderer_ == nullptr) return;
  if (!inScene_) {
    // Drawing outside a scene is already on the canvas; show it.
    SDL_RenderFlush(renderer_);
    PresentCanvas();
    return;
  }
  inScene_ = false;
  SceneAction action = sceneFlushed_ ? SceneAction::kDraw : history_.Decide(scene_);
  const bool forced = std::exchange(forceRedraw_, false);
  if (action == SceneAction::kSkip && !forced) {
    return;
  }
  const bool wasSettled = action == SceneAction::kSkip;
  const bool compare = action == SceneAction::kDrawAndCompare;
  if (compare) CopyCanvas(pictureBeforeScene_);
  RasterisePending();
  SDL_RenderFlush(renderer_);
  ++rasterisedScenes_;
  const bool unchanged = compare && CanvasEquals(pictureBeforeScene_);
  if (!unchanged || forced) {
    PresentCanvas();
  }
  history_.Remember(scene_, wasSettled || unchanged);
  scene_.clear();
  rasterisedCommands_ = 0;
}

void RendererEngine::CopyCanvas(std::vector<std::uint32_t>& pixels) const {
  const std::size_t words = static_cast<std::size_t>(canvas_->pitch / 4) * static_cast<std::size_t>(canvas_->h);
  const auto* first = static_cast<const std::uint32_t*>(canvas_->pixels);
  pixels.assign(first, first + words);
}

bool RendererEngine::CanvasEquals(const std::vector<std::uint32_t>& pixels) const {
  const std::size_t words = static_cast<std::size_t>(canvas_->pitch / 4) * static_cast<std::size_t>(canvas_->h);
  return pixels.size() == words && std::memcmp(pixels.data(), canvas_->pixels, words * 4) == 0;
}

void RendererEngine::Record(const DrawCommand& command) {
  if (renderer_ == nullptr) return;
  if (inScene_) {
    scene_.push_back(command);
    return;
  }
  Rasterise(command);
  history_.Forget();
}

void RendererEngine::RasterisePending() {
  for (; rasterisedCommands_ < scene_.size(); ++rasterisedCommands_) {
    Rasterise(scene_[rasterisedCommands_]);
  }
}

void RendererEngine::BeforeTextureChange() {
  if (inScene_ && rasterisedCommands_ < scene_.size()) {
    RasterisePending();
    sceneFlushed_ = true;
  }
}

void RendererEngine::Rasterise(const DrawCommand& command) {
  const hgeVertex* v = command.quad.v;
  switch (command.kind) {
    case DrawKind::kClear: DrawClear(v[0].col); break;
    case DrawKind::kLine: DrawLine(v[0].x, v[0].y, v[1].x, v[1].y, v[0].col); break;
    case DrawKind::kQuad: DrawQuad(command.quad); break;
  }
}

void RendererEngine::Gfx_Clear(std::uint32_t color) { Record(ClearCommand(color)); }

void RendererEngine::Gfx_RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color, float /*z*/) {
  Record(LineCommand(x1, y1, x2, y2, color));
}

void RendererEngine::Gfx_RenderQuad(const hgeQuad* quad) {
  if (quad == nullptr) return;
  const Texture* texture = Find(quad->tex);
  Record(QuadCommand(*quad, texture != nullptr ? texture->version : 0));
}

void RendererEngine::DrawClear(std::uint32_t color) {
  const SDL_Color c = ToSdlColor(color);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}

void RendererEngine::DrawLine(float x1, float y1, float x2, float y2, std::uint32_t color) {
  const std::vector<LinePixel> pixels = RasterLine(x1, y1, x2, y2);
  if (pixels.empty()) return;
  std::vector<SDL_Point> points;
  points.reserve(pixels.size());
  for (const LinePixel& p : pixels) {
    points.push_back(SDL_Point{p.x, p.y});
  }
  const SDL_Color c = ToSdlColor(color);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderDrawPoints(renderer_, points.data(), static_cast<int>(points.size()));
}

void RendererEngine::DrawQuad(const hgeQuad& quad) {
  if (DrawQuadDirectly(quad)) return;
  SDL_Texture* texture = nullptr;
  if (quad.tex != 0) {
    texture = Uploaded(quad.tex);
    if (texture == nullptr) return;  // a freed or unknown texture draws nothing
  }
  const SDL_BlendMode blend = ToSdlBlend(quad.blend);
  bool stretchWhiteTexel = false;
  if (texture == nullptr && blend == SDL_BLENDMODE_ADD) {
    if (whiteTexel_ == nullptr) {
      whiteTexel_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
      const std::uint32_t white = 0xFFFFFFFF;
      if (whiteTexel_ == nullptr || SDL_UpdateTexture(whiteTexel_, nullptr, &white, 4) != 0) return;
    }
    texture = whiteTexel_;
    stretchWhiteTexel = true;
  }
  SDL_Vertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    const hgeVertex& v = quad.v[i];
    vertices[i].position = SDL_FPoint{v.x, v.y};
    vertices[i].color = ToSdlColor(v.col);
    static constexpr SDL_FPoint kWholeTexture[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    vertices[i].tex_coord = stretchWhiteTexel ? kWholeTexture[i] : SDL_FPoint{v.tx, v.ty};
  }
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  // Untextured geometry blends with the draw blend mode, textured with the texture's.
  SDL_SetRenderDrawBlendMode(renderer_, blend);
  if (texture != nullptr) {
    SDL_SetTextureBlendMode(texture, blend);
  }
  SDL_RenderGeometry(renderer_, texture, vertices, 4, kIndices, 6);
}

bool RendererEngine::DrawQuadDirectly(const hgeQuad& quad) {
  TexelSource texels;
  if (quad.tex != 0) {
    const Texture* texture = Find(quad.tex);
    // A texture locked for writing is drawn from its last upload until it is unlocked.
    if (texture == nullptr || texture->writeLocked) return false;
    texels = TexelSource{texture->pixels.data(), texture->width, texture->height};
  }
  // What SDL has queued must reach the canvas before the canvas is written directly.
  SDL_RenderFlush(renderer_);
  const PixelTarget target{static_cast<std::uint32_t*>(canvas_->pixels), canvas_->pitch / 4, canvas_->w, canvas_->h};
  return BlitAxisAlignedQuad(quad, quad.tex != 0 ? &texels : nullptr, target);
}

// ---- textures ----

int RendererEngine::MaxTextureSide() const {
  int side = image::kMaxSide;
  SDL_RendererInfo info{};
  if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0 && info.max_texture_width < side) side = info.max_texture_width;
    if (info.max_texture_height > 0 && info.max_texture_height < side) side = info.max_texture_height;
  }
  return side;
}

HTEXTURE RendererEngine::Texture_Load(const void* data, std::size_t size, bool /*mipmap*/) {
  std::optional<image::DecodedImage> decoded = image::DecodeImage(data, size, MaxTextureSide());
  if (!decoded) {
    return 0;
  }
  const HTEXTURE handle = nextTexture_++;
  Texture& texture = textures_[handle];
  texture.width = decoded->width;
  texture.height = decoded->height;
  texture.pixels = std::move(decoded->argb);
  return handle;
}

HTEXTURE RendererEngine::Texture_Load(const char* filename, bool mipmap) {
  const std::optional<std::vector<std::uint8_t>> bytes = image::ReadPictureFile(filename);
  if (!bytes) return 0;
  return Texture_Load(bytes->data(), bytes->size(), mipmap);
}

void RendererEngine::Texture_Free(HTEXTURE tex) {
  const auto found = textures_.find(tex);
  if (found == textures_.end()) return;
  BeforeTextureChange();
  if (found->second.uploaded != nullptr) {
    SDL_DestroyTexture(found->second.uploaded);
  }
  textures_.erase(found);
}

const RendererEngine::Texture* RendererEngine::Find(HTEXTURE tex) const {
  const auto found = textures_.find(tex);
  return found == textures_.end() ? nullptr : &found->second;
}

int RendererEngine::Texture_GetWidth(HTEXTURE tex, bool /*original*/) const {
  const Texture* texture = Find(tex);
  return texture != nullptr ? texture->width : 0;
}

int RendererEngine::Texture_GetHeight(HTEXTURE tex, bool /*original*/) const {
  const Texture* texture = Find(tex);
  return texture != nullptr ? texture->height : 0;
}

std::uint32_t* RendererEngine::Texture_Lock(HTEXTURE tex, bool readOnly) {
  const auto found = textures_.find(tex);
  if (found == textures_.end()) return nullptr;
  if (!readOnly) BeforeTextureChange();
  found->second.writeLocked = found->second.writeLocked || !readOnly;
  return found->second.pixels.data();
}

void RendererEngine::Texture_Unlock(HTEXTURE tex) {
  const auto found = textures_.find(tex);
  if (found == textures_.end()) return;
  if (found->second.writeLocked) {
    BeforeTextureChange();
    found->second.stale = true;
    ++found->second.version;
    found->second.writeLocked = false;
  }
}

SDL_Texture* RendererEngine::Uploaded(HTEXTURE tex) {
  const auto found = textures_.find(tex);
  if (found == textures_.end() || renderer_ == nullptr) return nullptr;
  Texture& texture = found->second;
  if (texture.uploaded == nullptr) {
    texture.uploaded = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         texture.width, texture.height);
    if (texture.uploaded == nullptr) return nullptr;
    SDL_SetTextureScaleMode(texture.uploaded, SDL_ScaleModeNearest);
    texture.stale = true;
  }
  if (texture.stale) {
    if (SDL_UpdateTexture(texture.uploaded, nullptr, texture.pixels.data(), texture.width * 4) != 0) {
      return nullptr;
    }
    texture.stale = false;
  }
  return texture.uploaded;
}

void RendererEngine::Release() {
  System_Shutdown();
  if (whiteTexel_ != nullptr) {
    SDL_DestroyTexture(whiteTexel_);
    whiteTexel_ = nullptr;
  }
  for (auto& [handle, texture] : textures_) {
    if (texture.uploaded != nullptr) SDL_DestroyTexture(texture.uploaded);
  }
  textures_.clear();
  CloseLog();
}

}  // namespace torq
