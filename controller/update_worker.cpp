#include "controller/update_worker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "assets/embedded_assets.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "formats/pixel_packing.h"
#include "platform/hid/hid_transport.h"
#include "status/program_status.h"
#include "status/reporter.h"

namespace torq {
namespace {

// ---- Artwork ------------------------------------------------------------------------------

constexpr std::size_t kIconPixels = SLOT_ICON_SIDE * SLOT_ICON_SIDE;
constexpr std::size_t kBadgePixels = MODE_BADGE_SIDE * MODE_BADGE_SIDE;

// One embedded picture of the slot artwork by its family name and index, when it has the
// expected size; empty otherwise.
std::span<const std::uint8_t> Artwork(const char* family, int index, std::size_t expectedSize) {
  char name[64];
  // The index is padded to two digits: family featureIcon with index 3 looks up
  // "featureIcon_03.rgba".
  std::snprintf(name, sizeof(name), "%s_%02d.rgba", family, index);
  std::span<const std::uint8_t> bytes = assets::Find(name);
  // Callers pass only the data pointer and a fixed pixel count to BlendRgba, so a picture of
  // another size must not get through.
  if (bytes.size() != expectedSize) return {};
  return bytes;
}

std::span<const std::uint8_t> SlotBackgroundA(int colour) {
  return Artwork("slotBackgroundA", colour, kIconPixels * RGBA_BYTES_PER_PIXEL);
}
std::span<const std::uint8_t> SlotBackgroundB(int colour) {
  return Artwork("slotBackgroundB", colour, kIconPixels * RGBA_BYTES_PER_PIXEL);
}
std::span<const std::uint8_t> FeatureIcon(int feature) {
  return Artwork("featureIcon", feature, kIconPixels * RGBA_BYTES_PER_PIXEL);
}
std::span<const std::uint8_t> ModeBadge(int badge) {
  return Artwork("modeBadge", badge, kBadgePixels * RGBA_BYTES_PER_PIXEL);
}
// Banners are carried already in the controller's format; Button Remapping and Custom
// Image have none.
std::span<const std::uint8_t> FeatureBanner(int feature) {
  char name[64];
  std::snprintf(name, sizeof(name), "featureBanner_%02d.rgb565", feature);
  std::span<const std::uint8_t> bytes = assets::Find(name);
  // BuildSlotImageArea copies exactly FEATURE_BANNER_BYTES, so a banner of another size counts as
  // none.
  if (bytes.size() != FEATURE_BANNER_BYTES) return {};
  return bytes;
}

// ---- Worker data ------------------------------------------------------------------------

std::unique_ptr<std::uint8_t[]> DefaultAllocator(std::size_t size) {
  // Running out of memory gives a null pointer instead of an exception, which UploadCombos turns
  // into a failed result.
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

// The feature a slot holds, or -1 for a code outside the ten features.
int SlotFeatureIndex(const ConfigurationRecord& record, int slot) {
  const int feature = record.SlotFeature(slot);
  return (feature >= 0 && feature < FEATURE_COUNT) ? feature : -1;
}

// The byte count and the area builder both ask this, so they agree on whether a slot's pictures
// include a banner. The sign test keeps -1 from being looked up.
bool FeatureHasBanner(int feature) { return feature >= 0 && !FeatureBanner(feature).empty(); }

// Colours outside the swatches (a damaged record, or -1 from a click between swatches)
// are drawn with the first one.
int SlotColour(const ConfigurationRecord& record, int slot) {
  const std::int32_t colour = record.IconColour(slot);
  return (colour >= 0 && colour < ICON_COLOUR_COUNT) ? colour : 0;
}

// Black, then the background, then the feature's icon (none for an unknown feature).
bool ComposeIcon(std::span<const std::uint8_t> background, int feature, std::uint8_t* rgb) {
  std::memset(rgb, 0, kIconPixels * RGB_BYTES_PER_PIXEL);
  if (background.empty()) return false;
  BlendRgba(background.data(), rgb, kIconPixels);
  if (feature >= 0) {
    std::span<const std::uint8_t> icon = FeatureIcon(feature);
    // A known feature without its icon is a failure, whereas an unknown one (-1) skips this block
    // and succeeds with the bare background.
    if (icon.empty()) return false;
    BlendRgba(icon.data(), rgb, kIconPixels);
  }
  return true;
}

// The error of a failed transfer during step, at the area's address.
ControllerError TransferFailed(const char* step, std::uint32_t address) {
  return ControllerError::At(ControllerStage::Write, kUpdateFailedText, step != nullptr ? step : "", address);
}

ControllerResult<void> EraseAndWrite(HidDevice& device, const char* step, std::uint32_t address,
                                     std::uint32_t eraseLength, std::span<const std::uint8_t> bytes) {
  // The erase must come first, because a flash write only clears bits. If it fails, nothing is
  // written; if the write fails, the area has already been erased.
  if (!EraseMemory(device, address, eraseLength)) return Fail(TransferFailed(step, address));
  if (!WriteMemory(device, address, bytes, true)) return Fail(TransferFailed(step, address));
  return Success<ControllerError>();
}

}  // namespace

// Both kinds of write end here, after a failure too, so clear flags do not show that the
// controller holds the record. Only the result or writeOutcome tells that.
void ControllerUpdater::ClearDirtyFlags() {
  target_.live.configDirty = false;
  for (auto& dirty : target_.live.slotDirty) dirty = false;
}

// Needs combos that passed ActiveCombosReadyForUpload. The combo block goes first, then one
// picture for each active sequence, all drawn in a single reused buffer.
ControllerResult<void> ControllerUpdater::UploadCombos(UpdateRun& run) {
  ProgressSink& progress = Progress(run);
  ComboState& combos = target_.combos;

  progress.Step(kStepUploadingComboData);
  BuildComboBlock(combos);
  // A failure is kept rather than returned at once; the loop below checks it before touching the
  // controller again.
  ControllerResult<void> result =
      EraseAndWrite(*run.device, kStepUploadingComboData, COMBO_BLOCK_ADDRESS, COMBO_BLOCK_SIZE, combos.block);

  progress.Step(kStepUploadingComboImages);
  const ImageBufferAllocator& allocator = allocator_;
  const ComboImageRenderer& renderer = comboImageRenderer_;
  std::unique_ptr<std::uint8_t[]> image = allocator ? allocator(COMBO_IMAGE_SIZE) : DefaultAllocator(COMBO_IMAGE_SIZE);
  if (!image) {
    return Fail(
        ControllerError::At(ControllerStage::Write, kUpdateFailedText, kStepUploadingComboImages, COMBO_IMAGE_BASE));
  }
  const std::span<std::uint8_t, COMBO_IMAGE_SIZE> imageBytes(image.get(), COMBO_IMAGE_SIZE);
  // The count is clamped because it indexes fixed arrays: -1 becomes 0, and anything above
  // MAX_ACTIVE_COMBOS becomes that limit.
  const int count = std::clamp(combos.active.count, 0, MAX_ACTIVE_COMBOS);
  for (int i = 0; i < count; ++i) {
    progress.Step(combos.active.names[i]);
    // Without this, a missing renderer or a drawing that failed could send the previous sequence's
    // picture under this one's address.
    std::memset(image.get(), 0, COMBO_IMAGE_SIZE);
    if (renderer) renderer(i, imageBytes);
    // After a failure the remaining images are still drawn but nothing more is erased or
    // written, so no half-written area is followed by fresh ones.
    if (result.Ok()) {
      // Pictures lie COMBO_IMAGE_STRIDE apart, so the third one (i = 2) starts at COMBO_IMAGE_BASE
      // plus two strides.
      const std::uint32_t address = COMBO_IMAGE_BASE + static_cast<std::uint32_t>(i) * COMBO_IMAGE_STRIDE;
      result = EraseAndWrite(*run.device, combos.active.names[i], address, static_cast<std::uint32_t>(COMBO_IMAGE_SIZE),
                             imageBytes);
    }
  }
  return result;
}

// ---- Slot images ----------------------------------------------------------------------------

std::size_t BuildSlotImageArea(const ConfigurationRecord& record, int slot, SlotImageArea& area) {
  // Returns how many bytes of the area are to be written, or 0 when a needed picture is missing. A
  // missing banner is not an error and only shortens the length.
  const int feature = SlotFeatureIndex(record, slot);
  const int colour = SlotColour(record, slot);
  // Zeros whatever the pictures below do not cover, so nothing from the slot built before in the
  // same buffer is sent.
  area.fill(0);

  std::uint8_t iconA[kIconPixels * RGB_BYTES_PER_PIXEL];
  std::uint8_t iconB[kIconPixels * RGB_BYTES_PER_PIXEL];
  if (!ComposeIcon(SlotBackgroundA(colour), feature, iconA)) return 0;
  if (!ComposeIcon(SlotBackgroundB(colour), feature, iconB)) return 0;
  PackRgb565(iconA, area.data() + SLOT_ICON_A_OFFSET, kIconPixels);
  PackRgb565(iconB, area.data() + SLOT_ICON_B_OFFSET, kIconPixels);

  // Each badge sits on the square of icon A it covers on the controller's screen.
  std::uint8_t badgeBase[kBadgePixels * RGB_BYTES_PER_PIXEL];
  for (int row = 0; row < MODE_BADGE_SIDE; ++row) {
    // Finds the start of one row of the square in icon A, counting full icon rows and then the
    // column. Row 0 begins at pixel BADGE_CUT_ROW * SLOT_ICON_SIDE + BADGE_CUT_COLUMN. The cut is
    // taken from the unpacked RGB pixels, the form BlendRgba works on.
    const std::uint8_t* from =
        iconA + ((BADGE_CUT_ROW + row) * SLOT_ICON_SIDE + BADGE_CUT_COLUMN) * RGB_BYTES_PER_PIXEL;
    std::memcpy(badgeBase + row * MODE_BADGE_SIDE * RGB_BYTES_PER_PIXEL, from, MODE_BADGE_SIDE * RGB_BYTES_PER_PIXEL);
  }
  for (int k = 0; k < MODE_BADGE_COUNT; ++k) {
    std::span<const std::uint8_t> badge = ModeBadge(k);
    if (badge.empty()) return 0;
    std::uint8_t composed[kBadgePixels * RGB_BYTES_PER_PIXEL];
    // Each badge starts from a fresh copy of the square; blending into badgeBase itself would
    // stack the badges on one another.
    std::memcpy(composed, badgeBase, sizeof(composed));
    BlendRgba(badge.data(), composed, kBadgePixels);
    PackRgb565(composed, area.data() + SLOT_BADGES_OFFSET + k * MODE_BADGE_BYTES, kBadgePixels);
  }

  if (FeatureHasBanner(feature)) {
    std::span<const std::uint8_t> banner = FeatureBanner(feature);
    std::memcpy(area.data() + SLOT_BANNER_OFFSET, banner.data(), FEATURE_BANNER_BYTES);
    return SLOT_IMAGE_AREA_SIZE;
  }
  return SLOT_IMAGE_SIZE_WITHOUT_BANNER;
}

ControllerResult<void> ControllerUpdater::UploadSlotImages(UpdateRun& run, int slot, std::uint32_t address) {
  const ConfigurationRecord& record = target_.live.record;
  const int feature = SlotFeatureIndex(record, slot);
  // These flags only note that the data is needed. UploadFeatureData sends it once after the slot
  // pass, even when several slots hold the same feature.
  if (feature == FEATURE_CUSTOM_IMAGE) run.customImagePending = true;
  if (feature == FEATURE_COMBO_SEQUENCES) run.comboPending = true;

  // The whole area is built before its erase, so the controller's copy is never left
  // erased while pictures are still being made.
  const char* step = kStepUploadingFeature[slot];
  const std::size_t length = BuildSlotImageArea(record, slot, run.slotArea);
  if (length == 0) {
    target_.reporter.Log("Slot %d artwork missing", slot + 1);
    return Fail(ControllerError::At(ControllerStage::Write, kUpdateFailedText, step, address));
  }
  // The erase has a fixed size whatever the slot holds, so going from a feature with a banner to
  // one without also removes the old banner.
  if (!EraseMemory(*run.device, address, SLOT_IMAGE_ERASE_SIZE)) return Fail(TransferFailed(step, address));
  if (!WriteMemory(*run.device, address, std::span<const std::uint8_t>(run.slotArea.data(), length), true))
    return Fail(TransferFailed(step, address));
  return Success<ControllerError>();
}

// ---- Counting and uploading -----------------------------------------------------------------

bool ActiveCombosReadyForUpload(const ComboState& combos) {
  // A null pointer marks a sequence that is not resolved, and one is enough to hold back all the
  // combo data. With a count of 0 the answer is true: the block is then sent without pictures.
  const ActiveCombos& active = combos.active;
  const int count = std::clamp(active.count, 0, MAX_ACTIVE_COMBOS);
  for (int i = 0; i < count; ++i) {
    if (active.bodies[i] == nullptr || active.names[i] == nullptr || active.gameTitles[i] == nullptr) return false;
  }
  return true;
}

int UploadByteCount(const LiveConfiguration& live, const ComboState& combos, bool customImageHeld) {
  // Sizes the progress bar and decides nothing about what is sent. If the only dirty slot holds
  // combo sequences, with three resolved, the total is its slot pictures plus COMBO_BLOCK_SIZE
  // plus 3 * COMBO_IMAGE_SIZE. The record itself is not counted.
  int total = 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    if (!live.slotDirty[slot]) continue;
    const int feature = SlotFeatureIndex(live.record, slot);
    total += static_cast<int>(FeatureHasBanner(feature) ? SLOT_IMAGE_AREA_SIZE : SLOT_IMAGE_SIZE_WITHOUT_BANNER);
    if (feature == FEATURE_CUSTOM_IMAGE && customImageHeld) total += static_cast<int>(CUSTOM_IMAGE_SIZE);
    if (feature == FEATURE_COMBO_SEQUENCES && ActiveCombosReadyForUpload(combos)) {
      const int count = std::clamp(combos.active.count, 0, MAX_ACTIVE_COMBOS);
      total += static_cast<int>(COMBO_BLOCK_SIZE) + count * static_cast<int>(COMBO_IMAGE_SIZE);
    }
  }
  return total;
}

ControllerResult<void> ControllerUpdater::UploadFeatureData(UpdateRun& run) {
  ProgressSink& progress = Progress(run);
  const LiveConfiguration& live = target_.live;
  run.comboPending = false;
  run.customImagePending = false;
  ControllerResult<void> result = Success<ControllerError>();

  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    // A clean slot is skipped before its feature is looked at, so combo data and the custom
    // picture are sent only when a slot holding them is dirty.
    if (!live.slotDirty[slot]) continue;
    progress.Step(kStepUploadingFeature[slot]);
    // After the first failure no further slot is touched.
    if (result.Ok()) result = UploadSlotImages(run, slot, SLOT_IMAGE_ADDRESSES[slot]);
  }
  // A failed slot ends the upload here, before any combo data or custom picture is touched.
  TORQ_TRY(result);

  if (run.comboPending) {
    if (ActiveCombosReadyForUpload(target_.combos)) {
      // A failure here also keeps the custom picture from being written.
      TORQ_TRY(UploadCombos(run));
    } else {
      // Unresolved combos do not fail the update: the custom picture can still follow and the
      // result can still be a success.
      target_.reporter.Log("Combo sequences not resolved - combo data left unchanged");
    }
  }

  if (run.customImagePending && !target_.customImageHeld) {
    // Nothing of the player's to write: the controller keeps the picture it has.
    target_.reporter.Log("No custom picture held - the controller's picture left unchanged");
  } else if (run.customImagePending) {
    progress.Step(kStepUploadingCustomImage);
    TORQ_TRY(EraseAndWrite(*run.device, kStepUploadingCustomImage, CUSTOM_IMAGE_ADDRESS,
                           static_cast<std::uint32_t>(CUSTOM_IMAGE_SIZE), target_.customImage));
  }
  return Success<ControllerError>();
}

void ControllerUpdater::BeginUploadProgress(HidDevice& device) const {
  const int total = UploadByteCount(target_.live, target_.combos, target_.customImageHeld);
  // With no dirty slot there is nothing to share out, so overall progress is switched off and the
  // counters are left alone.
  device.overallProgress = total != 0;
  if (total == 0) return;
  device.overallDone = 0;
  device.overallPercent = 0;
  // The total is kept in whole chunks of kChunkSize, not in bytes.
  device.overallTotal = total / static_cast<int>(kChunkSize);
}

// ---- The worker -----------------------------------------------------------------------------

ControllerResult<void> ControllerUpdater::WriteAll(const std::shared_ptr<HidDevice>& device, ProgressSink& progress) {
  progress.Percent(0);
  progress.Step(kStepInitialising);

  // Starting from a failure covers both a null device and a refused record write, with the
  // record's address in the error. Only UploadFeatureData can replace it with a success.
  ControllerResult<void> result =
      Fail(ControllerError::At(ControllerStage::Write, kUpdateFailedText, kStepInitialising, CONFIG_RECORD_ADDRESS));
  if (device) {
    BeginUploadProgress(*device);
    // The record goes first, and no slot picture is erased unless it was written.
    if (WriteConfiguration(*device, target_.live.record)) {
      progress.Step(kStepWritingFeatureData);
      UpdateRun run;
      run.device = device;
      run.progress = &progress;
      result = UploadFeatureData(run);
    }
  }

  // Success implies a device, since result changes only inside the branch that tested it; the
  // calls below therefore use it without another check.
  if (result.Ok()) {
    progress.Step(kStepComplete);
    progress.Percent(100);
    device->link.Sleep(kUpdateSettleMs);
    std::uint16_t version = 0;
    (void)ReadFirmwareVersion(*device, version);  // the controller wants it; the answer is not used
  }
  // Switched off after a failure too, so that later transfers on this device do not count towards
  // a finished upload.
  if (device) device->overallProgress = false;
  ClearDirtyFlags();
  return result;
}

// Sends no pictures or combo data and reports no progress; the caller's thread waits through the
// write and the settling pause.
ControllerResult<void> ControllerUpdater::WriteRecordOnly(const std::shared_ptr<HidDevice>& device) {
  bool written = false;
  if (device) {
    written = WriteConfiguration(*device, target_.live.record);
    if (written) {
      std::uint16_t version = 0;
      (void)ReadFirmwareVersion(*device, version);
      device->link.Sleep(kUpdateSettleMs);
    }
  }
  ClearDirtyFlags();
  // A null device and a failed write give the same error, at the record's address.
  if (!written) return Fail(ControllerError::At(ControllerStage::Write, kUpdateFailedText, "", CONFIG_RECORD_ADDRESS));
  return Success<ControllerError>();
}

void ControllerUpdater::SetComboImageRenderer(ComboImageRenderer renderer) {
  // UploadCombos works through a reference to this member, so set it while no run is under way. An
  // empty renderer is allowed and leaves the pictures all zero.
  comboImageRenderer_ = std::move(renderer);
}

// An empty allocator brings back the default one. Like the renderer, it is read during a run and
// must not be replaced then.
void ControllerUpdater::SetImageBufferAllocator(ImageBufferAllocator allocator) { allocator_ = std::move(allocator); }

}  // namespace torq
