/*
 * Records the drawing calls of a scene as commands and, when the scene ends, repaints just the
 * tiles whose pixels may differ, then hands them to the presenter. Gfx_BeginScene opens the list,
 * the Gfx_ calls append to it through Record, and Gfx_EndScene compares it with the last scene,
 * draws what is needed and swaps the lists. A tile stays unsettled until a repeat leaves it
 * unchanged. Commands name textures by handle, so a texture change first draws what is pending.
 * Settings, log, input state and the frame callbacks are handled here too.
 */
#include "platform/engine/renderer/renderer_engine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <utility>

#include "platform/engine/image/image_codec.h"
#include "platform/engine/renderer/line_raster.h"
#include "platform/engine/renderer/software_raster.h"

namespace torq {

RendererEngine::~RendererEngine() { textures_.clear(); }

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
    // A size of zero or less is ignored and the earlier one stays.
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

// Null counts as empty text, since a std::string cannot be built from a null pointer. Before the
// engine runs the values are just stored; afterwards a new title goes on to OnTitleChanged and a
// new log name goes through OpenLog.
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

// The pointer refers to the stored setting itself, so it holds until that setting is next changed.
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
  // An empty name means no log, and closes one that an earlier name opened.
  if (settings_.logFile.empty()) {
    log_.Close();
    return;
  }
  // A log that cannot be created is not fatal: the program runs without one.
  (void)log_.Open(ResolveLogPath(settings_.logFile, logDirectory_), settings_.title);
}

void RendererEngine::CloseLog() { log_.Close(); }

// ---- frames ----

void RendererEngine::System_AllowIdleWait(int maxWaitMs) { idleWaitMs_ = std::max(maxWaitMs, 0); }

// Returns -1 when the next frame should not be put off: the callbacks gave no permission, a scene
// is open, a redraw was asked for, or the picture is not known to be a fixed point of the last
// scene. Otherwise it returns the permitted wait, which may be 0.
int RendererEngine::IdleWaitMilliseconds() const {
  if (idleWaitMs_ < 0 || inScene_ || forceRedraw_ || !lastKnown_ || !unsettled_.Empty()) return -1;
  return idleWaitMs_;
}

// Returns true when the program should stop, which a missing frame function also means; the render
// function is then not called. The idle permission is withdrawn first, so System_AllowIdleWait has
// to be called again during the callbacks of a frame to count after it.
bool RendererEngine::RunFrameCallbacks(int key, int wheel) {
  idleWaitMs_ = -1;
  input_.key = key;
  input_.wheel = wheel;
  const bool stop = !settings_.frameFunc || settings_.frameFunc();
  if (!stop && settings_.renderFunc) {
    (void)settings_.renderFunc();
  }
  // Key and wheel belong to this one frame: left set, they would still be reported after the
  // callbacks are done.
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
  // An existing canvas is kept with its picture, so a second call changes nothing.
  if (HasCanvas()) return true;
  if (settings_.screenWidth <= 0 || settings_.screenHeight <= 0) return false;
  canvas_ = Canvas(settings_.screenWidth, settings_.screenHeight, 0xFF000000);
  // The four tile sets must have the canvas's size, because they are combined with one another and
  // indexed by the same columns and rows. They are sized before ForgetLastScene, which fills
  // unsettled_.
  unsettled_.Reset(canvas_.Width(), canvas_.Height());
  changed_.Reset(canvas_.Width(), canvas_.Height());
  prefixTiles_.Reset(canvas_.Width(), canvas_.Height());
  present_.Reset(canvas_.Width(), canvas_.Height());
  ForgetLastScene();
  return true;
}

// Drops the open scene and the memory of the last one along with the pixels, so that a canvas made
// later is not compared with a picture that is gone.
void RendererEngine::DestroyCanvas() {
  inScene_ = false;
  scene_.clear();
  rasterisedCommands_ = 0;
  lastScene_.clear();
  lastKnown_ = false;
  canvas_ = Canvas();
  pictureBefore_ = {};
}

// Inside a scene, the commands recorded so far are drawn first, so that the caller sees them. That
// leaves the canvas part-way through the scene, and sceneFlushed_ tells Gfx_EndScene that it can
// no longer draw by tiles.
const Canvas* RendererEngine::FlushedCanvas() {
  if (!HasCanvas()) return nullptr;
  if (inScene_ && rasterisedCommands_ < scene_.size()) {
    RasterisePending();
    sceneFlushed_ = true;
  }
  return &canvas_;
}

void RendererEngine::PresentWholeCanvas() {
  if (!HasCanvas() || presenter_ == nullptr) return;
  const PixelRect all = canvas_.Bounds();
  presenter_->Present(canvas_, std::span<const PixelRect>(&all, 1));
}

// Overwrites rects_, the list Gfx_EndScene also draws from, so it must not be called while that
// list is being walked.
void RendererEngine::Present(const TileSet& tiles) {
  if (presenter_ == nullptr || tiles.Empty()) return;
  tiles.Rects(rects_);
  presenter_->Present(canvas_, rects_);
}

// Makes prefixCommands_ the first commonPrefix commands of the scene. The saved picture belongs to
// exactly those commands, so when they differ, its tiles are marked as not saved and
// RasteriseScene fills them again as it needs them. The length is compared first, which keeps
// std::equal within the scene.
void RendererEngine::KeepPrefix(std::size_t commonPrefix) {
  const bool same = commonPrefix == prefixCommands_.size() &&
                    std::equal(prefixCommands_.begin(), prefixCommands_.end(), scene_.begin(), SameCommand);
  if (same) return;
  prefixCommands_.assign(scene_.begin(), scene_.begin() + static_cast<std::ptrdiff_t>(commonPrefix));
  prefixTiles_.Reset(canvas_.Width(), canvas_.Height());
  if (prefixPicture_.size() != canvas_.Words().size()) prefixPicture_.resize(canvas_.Words().size());
}

// To be called when the picture no longer follows from the last recorded scene. With lastKnown_
// false and the tiles unsettled, the next scene is drawn over the whole canvas; the saved prefix
// goes too.
void RendererEngine::ForgetLastScene() {
  prefixCommands_.clear();
  prefixTiles_.Reset(canvas_.Width(), canvas_.Height());
  lastKnown_ = false;
  unsettled_.Fill();
}

void RendererEngine::RememberScene() {
  // The lists are swapped rather than copied, so that neither reallocates from frame to frame.
  std::swap(lastScene_, scene_);
  // Footprints and hashes are matched to the commands by index, so the three lists have to move
  // together.
  std::swap(lastFootprints_, sceneFootprints_);
  std::swap(lastHashes_, sceneHashes_);
  lastKnown_ = true;
  scene_.clear();
  rasterisedCommands_ = 0;
}

bool RendererEngine::LastSceneUses(HTEXTURE tex) const {
  return lastKnown_ && std::any_of(lastScene_.begin(), lastScene_.end(), [&](const DrawCommand& command) {
           return command.kind == DrawKind::kQuad && command.quad.tex == tex;
         });
}

// A second call inside an open scene keeps the commands already recorded.
bool RendererEngine::Gfx_BeginScene() {
  if (!HasCanvas()) return false;
  if (!inScene_) {
    inScene_ = true;
    sceneFlushed_ = false;
    scene_.clear();
    rasterisedCommands_ = 0;
  }
  return true;
}

// Finds the tiles this scene may change, draws the scene clipped to them, notes which are still
// unsettled and presents them. A scene that touches no tile over a settled picture ends without
// drawing or presenting.
void RendererEngine::Gfx_EndScene() {
  if (!HasCanvas()) return;
  if (!inScene_) {
    // Drawing outside a scene is already on the canvas; show it.
    PresentWholeCanvas();
    return;
  }
  inScene_ = false;
  // The request is used up by this scene, whichever way the scene is drawn below.
  const bool forced = std::exchange(forceRedraw_, false);
  const int width = canvas_.Width(), height = canvas_.Height();
  // Hashes are the quick test: differing ones prove the scenes differ. Equal ones could be a
  // collision, so SameCommands then compares the commands themselves.
  sceneHashes_.resize(scene_.size());
  for (std::size_t i = 0; i < scene_.size(); ++i) sceneHashes_[i] = CommandHash(scene_[i]);
  // A scene that repeats the last one (the common case: nothing moved) has its footprints.
  const bool sameAsLast = lastKnown_ && sceneHashes_ == lastHashes_ && SameCommands(scene_, lastScene_);
  if (sameAsLast) {
    sceneFootprints_ = lastFootprints_;
  } else {
    sceneFootprints_.resize(scene_.size());
    for (std::size_t i = 0; i < scene_.size(); ++i) sceneFootprints_[i] = CommandFootprint(scene_[i], width, height);
  }
  // The covers are worked out by SceneCover on demand. They are forgotten for each scene, even a
  // repeated one, because the command at an index may be another.
  sceneCovers_.resize(scene_.size());
  coverKnown_.assign(scene_.size(), 0);

  // The early commands were drawn over the old picture without a copy of it being kept, so there
  // is nothing to compare with. The whole canvas is left unsettled and the next scene is drawn in
  // full.
  if (sceneFlushed_) {
    // Part of the scene is on the canvas already: the rest is drawn over all of it.
    RasterisePending();
    ++rasterisedScenes_;
    rasterisedPixels_ += canvas_.Bounds().Area();
    unsettled_.Fill();
    PresentWholeCanvas();
    RememberScene();
    return;
  }

  // The tiles the scene can change: under the commands it does not share with the last
  // scene, and where the last scene had not settled.
  changed_.Clear();
  bool repeat = false;
  std::size_t commonPrefix = 0;
  if (!lastKnown_) {
    changed_.Fill();
  } else {
    commonPrefix = sameAsLast ? scene_.size()
                              : MarkChangedCommands(SceneView{lastScene_, lastHashes_, lastFootprints_},
                                                    SceneView{scene_, sceneHashes_, sceneFootprints_}, changed_);
    // A repeat means that no tile was marked, which is asked before the unsettled tiles are added:
    // those need drawing but do not make the scene a new one.
    repeat = changed_.Empty();
  }
  changed_.Add(unsettled_);
  const bool whole = forced || fullRedraw_;
  if (changed_.Empty() && !whole) {
    RememberScene();  // the picture is a fixed point of the scene: nothing to do
    return;
  }
  // changed_ stays apart from present_ because a full redraw paints all tiles, while the settling
  // below still has to know which ones the scene could really change.
  present_.Clear();
  if (whole) {
    present_.Fill();
  } else {
    present_.Add(changed_);
  }
  present_.Rects(rects_);
  if (repeat) {
    // The same commands again: draw them over the unsettled tiles and see which changed.
    if (pictureBefore_.size() != canvas_.Words().size()) pictureBefore_.resize(canvas_.Words().size());
    // The copy lies at the same offsets as the canvas, and just the rectangles about to be drawn
    // are saved; the rest of pictureBefore_ may be stale and is not read.
    for (const PixelRect& r : rects_) {
      for (int y = r.y; y < r.Bottom(); ++y) {
        std::copy_n(canvas_.Row(y) + r.x, r.w, pictureBefore_.data() + static_cast<std::ptrdiff_t>(y) * width + r.x);
      }
    }
  }
  // A full redraw is the reference: it draws every command.
  usePrefix_ = !whole;
  // Has to come before the drawing, since RasteriseScene reads prefixCommands_ and the saved
  // tiles.
  if (usePrefix_) KeepPrefix(commonPrefix);
  for (const PixelRect& r : rects_) {
    RasteriseScene(r);
    rasterisedPixels_ += r.Area();
  }
  ++rasterisedScenes_;
  if (repeat) {
    // A tile that drawing left alone is settled. With a black layer of alpha 128 over a channel of
    // 100, FillBlend's arithmetic gives 100 x 127 / 255 = 49, then 24, 11, 5, 2 and 0; the tile
    // stays unsettled through these repeats and settles on the one that finds 0 and leaves 0.
    unsettled_.Clear();
    for (int row = 0; row < present_.Rows(); ++row) {
      for (int column = 0; column < present_.Columns(); ++column) {
        if (!present_.Test(column, row)) continue;
        const PixelRect tile = present_.TileRect(column, row);
        for (int y = tile.y; y < tile.Bottom(); ++y) {
          const std::uint32_t* before = pictureBefore_.data() + static_cast<std::ptrdiff_t>(y) * width + tile.x;
          // The size is in bytes, four for a pixel. One differing row is enough to mark the tile.
          if (std::memcmp(before, canvas_.Row(y) + tile.x, static_cast<std::size_t>(tile.w) * 4) != 0) {
            unsettled_.Set(column, row, true);
            break;
          }
        }
      }
    }
    if (whole) {
      PresentWholeCanvas();
    } else {
      Present(unsettled_);  // the tiles that changed
    }
  } else {
    // These tiles have met the new commands once, which does not show that a second drawing would
    // leave them alone. Tiles outside changed_ were already fixed points, and stay so even when a
    // full redraw painted them again.
    unsettled_.Clear();
    unsettled_.Add(changed_);
    if (whole) {
      PresentWholeCanvas();
    } else {
      Present(changed_);
    }
  }
  RememberScene();
}

// The rectangle that a command paints regardless of what was there before, worked out at most once
// a scene. It is empty for lines and for textures TexelsOf refuses; an empty cover hides no
// earlier command, so it costs time but not correctness. The reference lasts until sceneCovers_ is
// resized.
const PixelRect& RendererEngine::SceneCover(std::size_t index) {
  if (coverKnown_[index] != 0) return sceneCovers_[index];
  coverKnown_[index] = 1;
  PixelRect& cover = sceneCovers_[index];
  cover = PixelRect{};
  const DrawCommand& command = scene_[index];
  const int width = canvas_.Width(), height = canvas_.Height();
  if (command.kind == DrawKind::kClear) {
    cover = canvas_.Bounds();
  } else if (command.kind == DrawKind::kQuad) {
    if (command.quad.tex == 0) {
      cover = QuadOpaqueCover(command.quad, nullptr, width, height);
    } else if (TexelSource texels; TexelsOf(command.quad.tex, texels)) {
      cover = QuadOpaqueCover(command.quad, &texels, width, height);
    }
  }
  return cover;
}

// Draws the scene inside one rectangle, leaving out commands that are painted over and, where it
// can, copying the saved result of the shared prefix in place of drawing it.
void RendererEngine::RasteriseScene(const PixelRect& clip) {
  const auto contains = [&](const PixelRect& outer) {
    return !outer.Empty() && outer.x <= clip.x && outer.y <= clip.y && outer.Right() >= clip.Right() &&
           outer.Bottom() >= clip.Bottom();
  };
  // Everything before the last command that paints all of the clip with pixels of its own
  // is painted over: it is not drawn. (A command can only cover what its footprint holds.)
  std::size_t first = 0;
  bool covered = false;
  // Walks back from the last command; testing before the decrement keeps the unsigned index from
  // wrapping, also for an empty scene. The footprint is tested first because it is at hand, while
  // a cover may need the texture's texels counted.
  for (std::size_t i = scene_.size(); i-- > 0;) {
    if (contains(sceneFootprints_[i]) && contains(SceneCover(i))) {
      first = i;
      covered = true;
      break;
    }
  }
  const auto draw = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const PixelRect part = Intersect(sceneFootprints_[i], clip);
      if (!part.Empty()) Rasterise(scene_[i], part);
    }
  };
  // The covering command must lie inside the prefix. With 40 commands, a prefix of 30 and the
  // cover at 12, the saved pixels stand for commands 12 to 29 and only 30 to 39 are drawn. With
  // the cover at 30 or later the prefix is hidden, and drawing starts at the cover.
  const std::size_t prefix = prefixCommands_.size();
  // Only where a command of the prefix covers the clip does the picture after the prefix
  // follow from the commands alone.
  const bool prefixApplies = usePrefix_ && covered && prefix > first && prefix <= scene_.size();
  if (!prefixApplies) {
    draw(first, scene_.size());
    return;
  }
  // The tiles of the clip (whole tiles, as damage rectangles are made of them).
  const int tile = TileSet::kTile;
  bool kept = true;
  // Bottom and Right are one past the last pixel, hence the - 1: a clip with y = 16 and h = 32
  // spans tile rows 1 to 47 / 16 = 2, where 48 / 16 would give row 3. One tile not saved is enough
  // to draw the prefix anew for the whole clip.
  for (int row = clip.y / tile; row <= (clip.Bottom() - 1) / tile && kept; ++row) {
    for (int column = clip.x / tile; column <= (clip.Right() - 1) / tile && kept; ++column) {
      kept = prefixTiles_.Test(column, row);
    }
  }
  const int width = canvas_.Width();
  if (kept) {
    for (int y = clip.y; y < clip.Bottom(); ++y) {
      std::copy_n(prefixPicture_.data() + static_cast<std::ptrdiff_t>(y) * width + clip.x, clip.w,
                  canvas_.Row(y) + clip.x);
    }
  } else {
    // The prefix is copied aside before the later commands go over it; after them, the pixels
    // would no longer be the prefix's own.
    draw(first, prefix);
    for (int y = clip.y; y < clip.Bottom(); ++y) {
      std::copy_n(canvas_.Row(y) + clip.x, clip.w,
                  prefixPicture_.data() + static_cast<std::ptrdiff_t>(y) * width + clip.x);
    }
    // Add marks whole tiles, so the clip must consist of whole tiles, or pixels that were not
    // copied would count as saved.
    prefixTiles_.Add(clip);
  }
  draw(prefix, scene_.size());
}

// Gives the texels together with their counts for the opacity test of SceneCover. False means the
// texture's opacity is not known, not that it cannot be drawn: Rasterise looks textures up by
// itself.
bool RendererEngine::TexelsOf(HTEXTURE tex, TexelSource& texels) {
  const auto found = textures_.find(tex);
  if (found == textures_.end()) return false;
  Texture& texture = found->second;
  // While locked for writing, pixels may be changing and quads are drawn from lockedCopy, so
  // counts taken from pixels would describe the wrong picture.
  if (texture.writeLocked) return false;
  // Counts are kept for pictures the program draws from (the atlas, the font pages, the
  // previews), not for giant ones.
  constexpr std::int64_t kMaxCountedTexels = 8 << 20;
  // The limit is 8,388,608 texels: 4096 x 2048 just passes, 4096 x 4096 does not. The counts are
  // 16 bits wide and can reach the row's width, so a row of 65536 transparent texels would wrap to
  // 0 and look opaque.
  if (static_cast<std::int64_t>(texture.width) * texture.height > kMaxCountedTexels || texture.width > 65535) {
    return false;
  }
  // Counted again only after an unlock has raised the version; the counted flag stands for a
  // texture that has had no count yet, whatever its version.
  if (!texture.counted || texture.countedVersion != texture.version) {
    CountNotOpaqueTexels(texture.pixels.data(), texture.width, texture.height, texture.notOpaqueCounts);
    texture.counted = true;
    texture.countedVersion = texture.version;
  }
  texels = TexelSource{texture.pixels.data(), texture.width, texture.height, texture.notOpaqueCounts.data()};
  return true;
}

// Inside a scene the command waits for Gfx_EndScene. Outside one it is drawn at once, and the last
// scene is forgotten because the picture no longer follows from it.
void RendererEngine::Record(const DrawCommand& command) {
  if (!HasCanvas()) return;
  if (inScene_) {
    scene_.push_back(command);
    return;
  }
  Rasterise(command, canvas_.Bounds());
  ForgetLastScene();
}

// Draws the commands not yet on the canvas, in order and unclipped. rasterisedCommands_ remembers
// how far it got, so a later call goes on from there and no command is blended twice.
void RendererEngine::RasterisePending() {
  for (; rasterisedCommands_ < scene_.size(); ++rasterisedCommands_) {
    Rasterise(scene_[rasterisedCommands_], canvas_.Bounds());
  }
}

// To be called before a texture's pixels change or go away, so that quads already recorded are
// drawn with the pixels they were recorded with.
void RendererEngine::BeforeTextureChange() {
  if (inScene_ && rasterisedCommands_ < scene_.size()) {
    RasterisePending();
    sceneFlushed_ = true;
  }
}

void RendererEngine::Rasterise(const DrawCommand& command, const PixelRect& clip) {
  const PixelTarget target{canvas_.Pixels(), canvas_.PitchWords(), canvas_.Width(), canvas_.Height()};
  const hgeVertex* v = command.quad.v;
  switch (command.kind) {
    case DrawKind::kClear: RasterClear(target, v[0].col, clip); break;
    case DrawKind::kLine: {
      const std::vector<LinePixel> points = RasterLine(v[0].x, v[0].y, v[1].x, v[1].y);
      RasterPoints(target, points, v[0].col, clip);
      break;
    }
    case DrawKind::kQuad: {
      if (command.quad.tex == 0) {
        RasterQuad(target, command.quad, nullptr, clip);
        break;
      }
      const Texture* texture = Find(command.quad.tex);
      if (texture == nullptr) break;  // a freed or unknown texture draws nothing
      // During a write lock the quad shows the picture as it was before the lock, not a
      // half-written one.
      const std::vector<std::uint32_t>& pixels = texture->writeLocked ? texture->lockedCopy : texture->pixels;
      const TexelSource texels{pixels.data(), texture->width, texture->height};
      RasterQuad(target, command.quad, &texels, clip);
      break;
    }
  }
}

void RendererEngine::Gfx_Clear(std::uint32_t color) { Record(ClearCommand(color)); }

void RendererEngine::Gfx_RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color, float /*z*/) {
  Record(LineCommand(x1, y1, x2, y2, color));
}

// The quad is copied into the command, so the caller may reuse it afterwards. The texture's
// version goes with it: after an unlock, an otherwise equal quad no longer matches the last
// scene's and its footprint is redrawn.
void RendererEngine::Gfx_RenderQuad(const hgeQuad* quad) {
  if (quad == nullptr) return;
  const Texture* texture = Find(quad->tex);
  Record(QuadCommand(*quad, texture != nullptr ? texture->version : 0));
}

// ---- textures ----

namespace {

// The file's bytes go as soon as the picture is decoded: only the pixels are kept.
std::optional<TexturePixels> DecodePictureFile(const std::string& path) {
  std::optional<image::DecodedImage> decoded;
  if (const std::optional<std::vector<std::uint8_t>> bytes = image::ReadPictureFile(path.c_str())) {
    decoded = image::DecodeImage(bytes->data(), bytes->size(), image::kMaxSide);
  }
  // Covers both a file that could not be read and one that could not be decoded.
  if (!decoded) return std::nullopt;
  return TexturePixels{decoded->width, decoded->height, std::move(decoded->argb)};
}

}  // namespace

HTEXTURE RendererEngine::Texture_Load(const void* data, std::size_t size, bool /*mipmap*/) {
  std::optional<image::DecodedImage> decoded = image::DecodeImage(data, size, image::kMaxSide);
  if (!decoded) {
    return 0;
  }
  return Texture_Create(TexturePixels{decoded->width, decoded->height, std::move(decoded->argb)});
}

// A null name becomes an empty path, as a string cannot be made from null. Returns 0 when no
// picture came out of the file.
HTEXTURE RendererEngine::Texture_Load(const char* filename, bool /*mipmap*/) {
  std::optional<TexturePixels> pixels = DecodePictureFile(filename != nullptr ? filename : "");
  return pixels ? Texture_Create(std::move(*pixels)) : 0;
}

// The decoder uses no engine member; its pixels become a texture when they are passed to
// Texture_Create.
PictureFileDecoder RendererEngine::Texture_FileDecoder() const { return DecodePictureFile; }

// Takes over the pixels and returns their handle, or 0 when they are refused. The rows follow one
// another without gaps, so a 4 x 3 picture must bring exactly 12 words; with fewer, drawing would
// read past the end.
HTEXTURE RendererEngine::Texture_Create(TexturePixels pixels) {
  if (!image::AcceptableSize(pixels.width, pixels.height) ||
      pixels.argb.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height)) {
    return 0;
  }
  // The counter moves on with each texture and Texture_Free does not turn it back, so a freed
  // handle is not given to the next texture.
  const HTEXTURE handle = nextTexture_++;
  Texture& texture = textures_[handle];
  texture.width = pixels.width;
  texture.height = pixels.height;
  texture.pixels = std::move(pixels.argb);
  return handle;
}

void RendererEngine::Texture_Free(HTEXTURE tex) {
  const auto found = textures_.find(tex);
  if (found == textures_.end()) return;
  // Must come before the erase: pending quads of this texture would otherwise find nothing and
  // vanish from the scene.
  BeforeTextureChange();
  // The last scene's quads of this texture now draw nothing: the picture no longer follows
  // from that scene.
  if (LastSceneUses(tex)) ForgetLastScene();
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

// Returns the texture's own pixels, or null for an unknown handle. A read-only lock copies nothing
// and leaves the version alone, so changes written through it would go unnoticed by the scene
// comparison.
std::uint32_t* RendererEngine::Texture_Lock(HTEXTURE tex, bool readOnly) {
  const auto found = textures_.find(tex);
  if (found == textures_.end()) return nullptr;
  Texture& texture = found->second;
  if (!readOnly) {
    BeforeTextureChange();
    // A second write lock keeps the first copy, since pixels may by now be partly rewritten.
    if (!texture.writeLocked) {
      texture.lockedCopy = texture.pixels;
      texture.writeLocked = true;
    }
  }
  return texture.pixels.data();
}

void RendererEngine::Texture_Unlock(HTEXTURE tex) {
  const auto found = textures_.find(tex);
  if (found == textures_.end()) return;
  Texture& texture = found->second;
  if (texture.writeLocked) {
    // The order matters: quads recorded during the lock are drawn while writeLocked still directs
    // them to lockedCopy, and only then does the new picture take over.
    BeforeTextureChange();
    ++texture.version;
    texture.writeLocked = false;
    texture.lockedCopy = {};
  }
}

// The log is closed last, so it outlasts the shutdown and the release of the textures.
void RendererEngine::Release() {
  System_Shutdown();
  textures_.clear();
  CloseLog();
}

}  // namespace torq
