// The Custom Image page's picture: the player loads a PNG, JPEG or BMP file, drags a
// 160 x 128 window over it in a preview drawn one and a half times enlarged, and confirming
// the page turns that window into the controller's screen format for the next write.
//
// CustomImageEditor owns everything of the picture that outlives a page: the texture, the
// preview sprite, the window offsets and the pan memory. It takes the engine, the buffer the
// update worker writes and the file worker at construction, and the record, dialogs and font
// per call, so it can be driven by the page (and by tests) without any process-wide state.
//
// A picture file is read and decoded on the file worker: a large one takes seconds, and the
// window keeps drawing meanwhile. What the file turned out to be (the new picture, or a
// message box saying why not) is applied in the frame that takes the decode's end.
//
// States: none (no picture), loaded (a picture that was not confirmed yet) and applied (the
// picture was confirmed and its pixels are in the buffer). A loaded picture is dropped when
// any page closes without applying it; an applied one stays for later pages.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controller/update_worker.h"
#include "platform/engine/engine.h"
#include "platform/jobs/file_worker.h"
#include "setup/custom_image_rules.h"

namespace torq {

class Dialogs;
class hgeFont;
class hgeSprite;
class UIAtlas;
struct ConfigurationRecord;
struct LiveConfiguration;

inline constexpr const char* kCustomImageFilter = "Custom Image Files|*.png;*.jpg;*.jpeg;*.bmp||";
inline constexpr const char* kImageLoadErrorText = "ERROR LOADING IMAGE FILE";
inline constexpr const char* kImageTooSmallText = "IMAGE TOO SMALL";
inline constexpr const char* kNoCustomImagePrompt = "Press 'Load Image' to\nselect a custom picture";

// The page's "Load Image" button.
constexpr int LOAD_IMAGE_BUTTON_ID = 100;
constexpr int LOAD_IMAGE_BUTTON_X = 280;
constexpr int LOAD_IMAGE_BUTTON_Y = 304;
constexpr int LOAD_IMAGE_RECT_NORMAL = 38;
constexpr int LOAD_IMAGE_RECT_PRESSED = 40;
constexpr int LOAD_IMAGE_RECT_HOVER = 39;

// The preview: the 160 x 128 window drawn at one and a half times its size. Both edges count
// as inside for panning.
constexpr int PREVIEW_LEFT = 28;
constexpr int PREVIEW_TOP = 304;
constexpr int PREVIEW_RIGHT = 268;
constexpr int PREVIEW_BOTTOM = 496;
constexpr int PREVIEW_WIDTH = PREVIEW_RIGHT - PREVIEW_LEFT;   // 240
constexpr int PREVIEW_HEIGHT = PREVIEW_BOTTOM - PREVIEW_TOP;  // 192
constexpr int PREVIEW_FRAME_BOX = 1;                          // frame with a see-through middle, over the picture
constexpr int PREVIEW_EMPTY_BOX = 2;                          // black box shown while there is no picture
constexpr std::uint32_t PREVIEW_PROMPT_COLOUR = 0xFF7F7F7F;
constexpr int PREVIEW_PROMPT_X = 148;
constexpr int PREVIEW_PROMPT_Y = 378;

enum class CustomImageState { None, Loaded, Applied };

enum class ImageLoadResult {
  Cancelled,   // the file chooser was closed without a file; nothing changed
  Started,     // the file is being decoded; one of the three below follows when it ends
  Loaded,      // the new picture replaced any previous one
  LoadFailed,  // not a picture the engine can load; "ERROR LOADING IMAGE FILE", nothing changed
  TooSmall,    // under 160 x 128; "IMAGE TOO SMALL", nothing changed
};

// Hears how a started load ended: Loaded, LoadFailed or TooSmall.
using ImageLoadEnded = std::function<void(ImageLoadResult)>;

// ---- The pixel rules, on their own -------------------------------------------------------

// The window's new offset along one axis while the pointer drags: the window follows the
// pointer backwards one picture pixel per pointer pixel, kept within 0..maxOffset.
[[nodiscard]] int PanOffset(int startOffset, int startPointer, int pointer, int maxOffset);

// ---- The picture's state -----------------------------------------------------------------

class CustomImageEditor {
 public:
  // `engine` and `pixels` must outlive the editor; `pixels` is the buffer the update worker
  // writes to the controller. Pictures are decoded on `files`, which may go before the
  // editor (its results are then never applied). `held`, when given, is set when a picture
  // is confirmed into `pixels` and cleared when the picture is dropped: the worker uploads
  // `pixels` only then.
  CustomImageEditor(Engine& engine, CustomImageBuffer& pixels, FileWorker& files, std::atomic<bool>* held = nullptr);
  // Frees the texture; the record is not touched (shutdown calls DiscardImage first).
  ~CustomImageEditor();
  CustomImageEditor(const CustomImageEditor&) = delete;
  CustomImageEditor& operator=(const CustomImageEditor&) = delete;

  // The "Load Image" button: asks for a file with the picture filter, then LoadImageFile.
  [[nodiscard]] ImageLoadResult LoadImage(Dialogs& dialogs, ConfigurationRecord& record, ImageLoadEnded ended = {});
  // Starts decoding `path` on the file worker (Started). When the decode has ended, `path`
  // becomes the new picture: a refused file changes nothing (the previous picture, its
  // offsets and the record stay); an accepted one first discards the previous picture (with
  // its record flags), so the record announces no picture until it is confirmed. `ended`
  // then hears the outcome. `dialogs` and `record` must last until then.
  [[nodiscard]] ImageLoadResult LoadImageFile(const std::string& path, Dialogs& dialogs, ConfigurationRecord& record,
                                              ImageLoadEnded ended = {});
  // A load was started and has not ended yet.
  [[nodiscard]] bool Decoding() const { return awaitedLoad_ != 0; }
  // Forgets the load under way: its pixels are freed when they come, and nothing changes.
  void DropPendingLoad() { awaitedLoad_ = 0; }

  // The page's input hook in frames no widget took: a held button inside the preview drags
  // the window. Outside the preview, or without a picture, nothing happens (the memory of a
  // held button included).
  void PanStep(int buttons, int x, int y);

  // The preview: the window enlarged under a frame, or the prompt to load a picture.
  void Render(const UIAtlas* atlas, hgeFont& smallFont) const;

  // Fills the controller buffer from the window; all black without a picture or when the
  // texture cannot be read.
  void ConvertImage();

  // The page's confirm: with a picture, converts the window into the buffer, announces it
  // in the record for `editSlot` and marks the record and the slot for the next write.
  // Without one nothing changes: a picture the buffer holds from a journal stays.
  void Apply(LiveConfiguration& live, int editSlot);

  // Drops the picture and clears its record flags; nothing happens without one.
  void DiscardImage(ConfigurationRecord& record);

  [[nodiscard]] CustomImageState State() const;
  [[nodiscard]] int OffsetX() const { return offsetX_; }
  [[nodiscard]] int OffsetY() const { return offsetY_; }
  [[nodiscard]] int MaxX() const { return maxX_; }
  [[nodiscard]] int MaxY() const { return maxY_; }

 private:
  void FreePicture();
  // The frame's half of a load: the decoded pixels become the picture, or are refused.
  [[nodiscard]] ImageLoadResult TakeDecodedPicture(std::optional<TexturePixels> decoded, Dialogs& dialogs,
                                                   ConfigurationRecord& record);

  Engine& engine_;
  CustomImageBuffer& pixels_;
  FileWorker& files_;
  std::atomic<bool>* held_;

  // Loads are numbered as they start; only the result of awaitedLoad_ counts (0: none).
  std::uint64_t loadsStarted_ = 0;
  std::uint64_t awaitedLoad_ = 0;

  bool imageLoaded_ = false;
  bool imageApplied_ = false;
  HTEXTURE imageTexture_ = 0;
  std::unique_ptr<hgeSprite> imagePreview_;
  int offsetX_ = 0;
  int offsetY_ = 0;
  int maxX_ = 0;
  int maxY_ = 0;

  // Where the current drag began: pointer and window offsets at the press.
  bool panHeld_ = false;
  int panStartX_ = 0;
  int panStartY_ = 0;
  int panStartOffsetX_ = 0;
  int panStartOffsetY_ = 0;
};

}  // namespace torq
