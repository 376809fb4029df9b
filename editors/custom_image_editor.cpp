/*
 * Loads a picture, lets a window be dragged over it and turns that window into the controller's
 * pixel buffer. A load has two halves: LoadImageFile numbers it and hands the decoding to the file
 * worker, and the end callback, if that number is still awaited, swaps the picture in through
 * TakeDecodedPicture. PanStep then moves the offsets that both the preview sprite and ConvertImage
 * follow. Apply converts first and raises the flags for the next write afterwards, while
 * DiscardImage takes the record flags back.
 */
#include "editors/custom_image_editor.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "config/configuration_record.h"
#include "platform/dialogs/dialogs.h"
#include "platform/engine/hge_font.h"
#include "platform/engine/hge_sprite.h"
#include "ui/draw.h"

namespace torq {

// With a start offset of 10 and a press at 100, a pointer at 80 gives 30, while one at 130 gives
// -20, held at 0. The 64-bit difference cannot overflow, and a negative maxOffset counts as 0
// because clamp needs ordered bounds.
int PanOffset(int startOffset, int startPointer, int pointer, int maxOffset) {
  const long long wanted = static_cast<long long>(startOffset) - (static_cast<long long>(pointer) - startPointer);
  return static_cast<int>(std::clamp<long long>(wanted, 0, std::max(maxOffset, 0)));
}

CustomImageEditor::CustomImageEditor(Engine& engine, CustomImageBuffer& pixels, FileWorker& files,
                                     std::atomic<bool>* held)
    : engine_(engine), pixels_(pixels), files_(files), held_(held) {}

CustomImageEditor::~CustomImageEditor() { FreePicture(); }

ImageLoadResult CustomImageEditor::LoadImage(Dialogs& dialogs, ConfigurationRecord& record, ImageLoadEnded ended) {
  const std::optional<std::string> path = dialogs.OpenFile(kCustomImageFilter, "");
  if (!path) return ImageLoadResult::Cancelled;
  return LoadImageFile(*path, dialogs, record, std::move(ended));
}

ImageLoadResult CustomImageEditor::LoadImageFile(const std::string& path, Dialogs& dialogs, ConfigurationRecord& record,
                                                 ImageLoadEnded ended) {
  // Counting up before use makes the first number 1, which leaves 0 free for "none". A second load
  // replaces the awaited number, so the earlier decode is ignored even if it finishes last.
  const std::uint64_t load = ++loadsStarted_;
  awaitedLoad_ = load;
  // The worker gets the path and a decoder that holds nothing of the engine.
  files_.Start<std::optional<TexturePixels>>(
      [decode = engine_.Texture_FileDecoder(), path] { return decode(path); },
      [this, load, &dialogs, &record, ended = std::move(ended)](std::optional<TexturePixels> decoded) {
        if (load != awaitedLoad_) return;  // dropped or overtaken: the pixels just go
        // Cleared before ended runs, so that a callback which starts another load does not have
        // its new number wiped here.
        awaitedLoad_ = 0;
        const ImageLoadResult result = TakeDecodedPicture(std::move(decoded), dialogs, record);
        if (ended) ended(result);
      },
      FileWorker::AtEnd::Abandon);
  return ImageLoadResult::Started;
}

ImageLoadResult CustomImageEditor::TakeDecodedPicture(std::optional<TexturePixels> decoded, Dialogs& dialogs,
                                                      ConfigurationRecord& record) {
  // The texture takes the pixels over, so a large picture is never held twice.
  const HTEXTURE texture = decoded ? engine_.Texture_Create(std::move(*decoded)) : 0;
  decoded.reset();
  if (texture == 0) {
    dialogs.ShowError(kImageLoadErrorText);
    engine_.Log().WriteLine(kImageLoadErrorText);
    return ImageLoadResult::LoadFailed;
  }
  // The size test uses the texture as the engine made it; an engine that pads textures
  // lets a slightly smaller picture through, and the window then shows the padding.
  if (engine_.Texture_GetWidth(texture, false) < CUSTOM_IMAGE_WIDTH ||
      engine_.Texture_GetHeight(texture, false) < CUSTOM_IMAGE_HEIGHT) {
    engine_.Texture_Free(texture);
    dialogs.ShowError(kImageTooSmallText);
    return ImageLoadResult::TooSmall;
  }

  // Runs only once both refusals are behind, and before imageTexture_ is replaced: FreePicture
  // frees whatever that member holds, which must still be the old texture.
  DiscardImage(record);
  offsetX_ = 0;
  offsetY_ = 0;
  imageTexture_ = texture;
  // The window may travel over the picture itself, not over any padding of the texture.
  maxX_ = std::max(engine_.Texture_GetWidth(texture, true) - CUSTOM_IMAGE_WIDTH, 0);
  // A picture 200 high leaves 72 rows of travel. The difference can be negative when padding let a
  // smaller picture pass the size test, hence the floor of 0.
  maxY_ = std::max(engine_.Texture_GetHeight(texture, true) - CUSTOM_IMAGE_HEIGHT, 0);
  imagePreview_ = std::make_unique<hgeSprite>(&engine_, texture, 0.0f, 0.0f, static_cast<float>(CUSTOM_IMAGE_WIDTH),
                                              static_cast<float>(CUSTOM_IMAGE_HEIGHT));
  imageLoaded_ = true;
  imageApplied_ = false;
  panHeld_ = false;  // a drag of the previous picture does not carry over
  return ImageLoadResult::Loaded;
}

void CustomImageEditor::PanStep(int buttons, int x, int y) {
  const bool insidePreview = x >= PREVIEW_LEFT && x <= PREVIEW_RIGHT && y >= PREVIEW_TOP && y <= PREVIEW_BOTTOM;
  // Returning here leaves panHeld_ alone, so a drag that leaves the preview and comes back with
  // the button still down continues from its original press.
  if (!imageLoaded_ || !insidePreview) return;

  const bool held = buttons != 0;
  if (held) {
    // Only the first held frame records the start. Later offsets are measured from it rather than
    // from the previous frame, so a pointer that overshoots an edge must come back the same
    // distance before the window moves again.
    if (!panHeld_) {
      panStartX_ = x;
      panStartY_ = y;
      panStartOffsetX_ = offsetX_;
      panStartOffsetY_ = offsetY_;
    }
    offsetX_ = PanOffset(panStartOffsetX_, panStartX_, x, maxX_);
    offsetY_ = PanOffset(panStartOffsetY_, panStartY_, y, maxY_);
    imagePreview_->SetTextureRect(static_cast<float>(offsetX_), static_cast<float>(offsetY_),
                                  static_cast<float>(CUSTOM_IMAGE_WIDTH), static_cast<float>(CUSTOM_IMAGE_HEIGHT),
                                  false);
  }
  panHeld_ = held;
}

void CustomImageEditor::Render(const UIAtlas* atlas, hgeFont& smallFont) const {
  if (imagePreview_ != nullptr) {
    imagePreview_->RenderStretch(PREVIEW_LEFT, PREVIEW_TOP, PREVIEW_RIGHT, PREVIEW_BOTTOM);
    DrawBox(atlas, PREVIEW_FRAME_BOX, PREVIEW_LEFT, PREVIEW_TOP, PREVIEW_WIDTH, PREVIEW_HEIGHT, 255);
    return;
  }
  DrawBox(atlas, PREVIEW_EMPTY_BOX, PREVIEW_LEFT, PREVIEW_TOP, PREVIEW_WIDTH, PREVIEW_HEIGHT, 255);
  smallFont.SetColor(PREVIEW_PROMPT_COLOUR);
  smallFont.Render(PREVIEW_PROMPT_X, PREVIEW_PROMPT_Y, HGETEXT_CENTER, kNoCustomImagePrompt);
}

void CustomImageEditor::ConvertImage() {
  if (!imageLoaded_) {
    pixels_.fill(0);
    return;
  }
  // Rows are as long as the texture the engine made, which may be wider than the picture.
  const std::uint32_t* argb = engine_.Texture_Lock(imageTexture_, true);
  // Without a lock there is nothing to unlock, so this path leaves early with a black buffer
  // instead of earlier pixels.
  if (argb == nullptr) {
    pixels_.fill(0);
    return;
  }
  (void)ConvertWindow(argb, engine_.Texture_GetWidth(imageTexture_, false),
                      engine_.Texture_GetHeight(imageTexture_, false), offsetX_, offsetY_, pixels_);
  engine_.Texture_Unlock(imageTexture_);
}

void CustomImageEditor::Apply(LiveConfiguration& live, int editSlot) {
  // The slot is checked before anything changes, since it indexes both slotMode and slotDirty
  // below.
  if (!imageLoaded_ || editSlot < 0 || editSlot >= SLOT_COUNT) return;
  ConvertImage();
  // Set after the conversion, so on a first confirm the flag does not announce pixels that are
  // still being filled in.
  if (held_ != nullptr) *held_ = true;
  ConfigurationRecord& record = live.record;
  record.SetSizeFlags(AppliedSizeFlags(record.SizeFlags(), record.slotMode[editSlot]));
  live.configDirty = true;
  live.slotDirty[static_cast<std::size_t>(editSlot)] = true;
  imageApplied_ = true;
}

void CustomImageEditor::DiscardImage(ConfigurationRecord& record) {
  // Without a picture of its own the editor must leave the record flags and held_ as they are,
  // since they may describe pixels that reached the buffer another way.
  if (!imageLoaded_) return;
  FreePicture();
  record.SetSizeFlags(WithoutCustomImageFlags(record.SizeFlags()));
  imageLoaded_ = false;
  imageApplied_ = false;
  if (held_ != nullptr) *held_ = false;
}

CustomImageState CustomImageEditor::State() const {
  if (!imageLoaded_) return CustomImageState::None;
  return imageApplied_ ? CustomImageState::Applied : CustomImageState::Loaded;
}

void CustomImageEditor::FreePicture() {
  // The sprite was built on the texture, so it goes first. Zeroing the handle makes a repeated
  // call harmless, as when the destructor follows DiscardImage.
  imagePreview_.reset();
  if (imageTexture_ != 0) engine_.Texture_Free(imageTexture_);
  imageTexture_ = 0;
}

}  // namespace torq
