// Writing the player's configuration into the controller.
//
// Two forms: when only record fields changed, the record alone is written
// (WriteRecordOnly). When something the controller shows on its screen changed,
// configDirty is set and the full update runs: the record, then for
// every slot marked in slotDirty its screen images, then the combo block and the combo
// images when a marked slot holds Combo Sequences, then the custom picture when a marked
// slot holds Custom Image. One progress bar covers all of it.
//
// The write runs on the caller's thread (the window calls it through the controller service
// on its controller worker, torqctl on its own) and reports through a progress sink and its
// result. The caller keeps its own reference to the controller for the whole run, so a
// removal makes its transfers fail instead of freeing the device under it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "config/configuration_record.h"
#include "controller/controller_error.h"
#include "controller/progress_sink.h"
#include "controller/status_progress.h"
#include "formats/flash_map.h"

namespace torq {

struct ComboState;
struct HidDevice;
struct ProgramStatus;
class Reporter;

// ---- The slot image area's layout -------------------------------------------------------

constexpr int SLOT_ICON_SIDE = 54;
constexpr int MODE_BADGE_SIDE = 24;
constexpr int MODE_BADGE_COUNT = 5;
constexpr int BANNER_WIDTH = 116;
constexpr int BANNER_HEIGHT = 22;
// Where a mode badge's background is cut from the composed icon A.
constexpr int BADGE_CUT_COLUMN = 3;
constexpr int BADGE_CUT_ROW = 26;

// The slot image area: icon A, icon B, five mode badges (modes 1 to 5), the feature banner.
constexpr std::size_t SLOT_ICON_BYTES = SLOT_ICON_SIDE * SLOT_ICON_SIDE * 2;     // 5832
constexpr std::size_t MODE_BADGE_BYTES = MODE_BADGE_SIDE * MODE_BADGE_SIDE * 2;  // 1152
constexpr std::size_t FEATURE_BANNER_BYTES = BANNER_WIDTH * BANNER_HEIGHT * 2;   // 5104
constexpr std::size_t SLOT_ICON_A_OFFSET = 0;
constexpr std::size_t SLOT_ICON_B_OFFSET = SLOT_ICON_BYTES;                                           // 5832
constexpr std::size_t SLOT_BADGES_OFFSET = 2 * SLOT_ICON_BYTES;                                       // 11664
constexpr std::size_t SLOT_BANNER_OFFSET = SLOT_BADGES_OFFSET + MODE_BADGE_COUNT * MODE_BADGE_BYTES;  // 17424
constexpr std::size_t SLOT_IMAGE_AREA_SIZE = SLOT_BANNER_OFFSET + FEATURE_BANNER_BYTES;               // 22528
constexpr std::size_t SLOT_IMAGE_SIZE_WITHOUT_BANNER = SLOT_BANNER_OFFSET;
static_assert(SLOT_BANNER_OFFSET == 17424 && SLOT_IMAGE_AREA_SIZE == 22528);

using SlotImageArea = std::array<std::uint8_t, SLOT_IMAGE_AREA_SIZE>;
using CustomImageBuffer = std::array<std::uint8_t, CUSTOM_IMAGE_SIZE>;

// ---- Texts ------------------------------------------------------------------------------

inline constexpr const char* kWriteHeading = "Please Wait - Do NOT unplug your controller!";

inline constexpr const char* kUpdateFailedText =
    "An error occurred when updating your controller\nplease remove your controller and restart the application\n";
inline constexpr const char* kStepInitialising = "Initialising Controller Update";
inline constexpr const char* kStepWritingFeatureData = "Writing Feature Data";
inline constexpr const char* kStepUploadingFeature[4] = {"Uploading Feature 1", "Uploading Feature 2",
                                                         "Uploading Feature 3", "Uploading Feature 4"};
inline constexpr const char* kStepUploadingComboData = "Uploading Combo Sequence Data";
inline constexpr const char* kStepUploadingComboImages = "Uploading Combo Sequence Images";
inline constexpr const char* kStepUploadingCustomImage = "Uploading Custom Image";
inline constexpr const char* kStepComplete = "Complete";

// Pause after the last write, before the firmware version is read once more: the
// controller is given time to take the new configuration.
constexpr int kUpdateSettleMs = 500;

// ---- The update ---------------------------------------------------------------------------

// Draws combo entry `entry` of the active list into a 20480-byte combo image (image A, then
// image B, then 512 unused bytes). Installed by the combo images; without one the images
// are left black.
using ComboImageRenderer = std::function<void(int entry, std::span<std::uint8_t, COMBO_IMAGE_SIZE> image)>;

// Allocates the combo image buffer; the update fails when it returns nullptr. The default
// uses the free store without throwing; tests replace it to reach that failure.
using ImageBufferAllocator = std::function<std::unique_ptr<std::uint8_t[]>(std::size_t size)>;

// What an update reads and writes: the program's live record, combo state and custom
// picture, the shared progress and busy flags, and where failures are reported. All of it
// belongs to the program and outlives the updater.
//
// customImageHeld says whether customImage holds a picture of the player's: one confirmed
// in this run, or put back from a write journal. Without one the picture area is left as
// the controller has it (a picture written in an earlier run stays), instead of being
// overwritten with a buffer that holds nothing.
struct UpdateTarget {
  LiveConfiguration& live;
  ComboState& combos;
  const CustomImageBuffer& customImage;
  const std::atomic<bool>& customImageHeld;
  ProgramStatus& status;
  const Reporter& reporter;
};

// One run of the update: the controller it writes to, where it reports, and what the slot
// images found.
struct UpdateRun {
  std::shared_ptr<HidDevice> device;
  ProgressSink* progress = nullptr;  // nullptr: the program's progress values
  bool comboPending = false;         // a marked slot holds Combo Sequences
  bool customImagePending = false;   // a marked slot holds Custom Image
  SlotImageArea slotArea{};          // the slot being uploaded, built whole before its erase
};

class ControllerUpdater {
 public:
  explicit ControllerUpdater(UpdateTarget target) : target_(target), statusProgress_(target.status) {}
  ControllerUpdater(const ControllerUpdater&) = delete;
  ControllerUpdater& operator=(const ControllerUpdater&) = delete;

  // The full update on the calling thread: the record, then the marked slots' pictures, the
  // combo block and images and the custom picture, then the closing version read. Shows no
  // box; the error names the step and the address that failed. The dirty flags are cleared
  // either way.
  [[nodiscard]] ControllerResult<void> WriteAll(const std::shared_ptr<HidDevice>& device, ProgressSink& progress);

  // The record-only write, on the calling thread: writes the record, then (on success)
  // reads the firmware version once and pauses. The dirty flags are cleared either way.
  [[nodiscard]] ControllerResult<void> WriteRecordOnly(const std::shared_ptr<HidDevice>& device);

  // Uploads the marked slots' images, then the combo block and images, then the custom
  // picture; true when every upload it started succeeded.
  [[nodiscard]] ControllerResult<void> UploadFeatureData(UpdateRun& run);

  // Builds the slot's image area, erases the slot's flash area at address and writes it.
  [[nodiscard]] ControllerResult<void> UploadSlotImages(UpdateRun& run, int slot, std::uint32_t address);

  // Makes the device's counted transfers move one bar over the UploadByteCount bytes; with
  // nothing to count, each transfer shows its own percentage.
  void BeginUploadProgress(HidDevice& device) const;

  void SetComboImageRenderer(ComboImageRenderer renderer);
  void SetImageBufferAllocator(ImageBufferAllocator allocator);

 private:
  [[nodiscard]] ControllerResult<void> UploadCombos(UpdateRun& run);
  void ClearDirtyFlags();
  [[nodiscard]] ProgressSink& Progress(const UpdateRun& run) {
    return run.progress != nullptr ? *run.progress : statusProgress_;
  }

  UpdateTarget target_;
  StatusProgress statusProgress_;
  ComboImageRenderer comboImageRenderer_;
  ImageBufferAllocator allocator_;
};

// The bytes the progress bar counts: the slot areas of the marked slots, and the combo data
// and custom picture (when one is held) those slots bring with them. The record and the
// erases are not counted.
[[nodiscard]] int UploadByteCount(const LiveConfiguration& live, const ComboState& combos, bool customImageHeld);

// Builds the slot image area of the record's slot into area and returns the length to
// write: SLOT_IMAGE_AREA_SIZE when the feature has a banner, else
// SLOT_IMAGE_SIZE_WITHOUT_BANNER. 0 when the carried artwork is missing. A feature code
// outside the ten features gets the slot's background without an icon and no banner.
[[nodiscard]] std::size_t BuildSlotImageArea(const ConfigurationRecord& record, int slot, SlotImageArea& area);

// True when the active combo list can be written: every entry has its body and the texts
// its images show. Ids read back from the controller but not yet matched with the database
// have none; the controller's combo block and images are then left as they are rather
// than rebuilt without those bodies.
[[nodiscard]] bool ActiveCombosReadyForUpload(const ComboState& combos);

}  // namespace torq
