#include "controller/update_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <ostream>
#include <string>

#include "assets/embedded_assets.h"
#include "device/protocol.h"
#include "formats/pixel_packing.h"
#include "tests/support/controller_fixture.h"

namespace torq {
namespace {

using testing::ControllerFixture;

// ---- The slot image area ----------------------------------------------------------------

std::span<const std::uint8_t> Art(const char* name) { return assets::Find(name); }

std::string ArtName(const char* family, int index, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof(name), "%s_%02d.%s", family, index, extension);
  return name;
}

// One pixel of a slot picture worked out on its own: black, then each RGBA layer with the
// two truncated quotients, then packed high byte first.
void ReferencePixel(std::initializer_list<const std::uint8_t*> layers, std::uint8_t* out) {
  unsigned rgb[3] = {0, 0, 0};
  for (const std::uint8_t* layer : layers) {
    for (int c = 0; c < 3; ++c) rgb[c] = rgb[c] * (255u - layer[3]) / 255u + layer[c] * layer[3] / 255u;
  }
  const unsigned value = ((rgb[0] & 0xF8u) << 8) | ((rgb[1] & 0xFCu) << 3) | (rgb[2] >> 3);
  out[0] = static_cast<std::uint8_t>(value >> 8);
  out[1] = static_cast<std::uint8_t>(value);
}

std::vector<std::uint8_t> ReferenceSlotArea(int feature, int colour) {
  const auto backgroundA = Art(ArtName("slotBackgroundA", colour, "rgba").c_str());
  const auto backgroundB = Art(ArtName("slotBackgroundB", colour, "rgba").c_str());
  const auto icon = Art(ArtName("featureIcon", feature, "rgba").c_str());
  const auto banner = Art(ArtName("featureBanner", feature, "rgb565").c_str());
  EXPECT_EQ(backgroundA.size(), 54u * 54 * 4);
  EXPECT_EQ(backgroundB.size(), 54u * 54 * 4);
  EXPECT_EQ(icon.size(), 54u * 54 * 4);
  std::vector<std::uint8_t> area(banner.empty() ? 17424 : 22528, 0);
  for (int p = 0; p < 54 * 54; ++p) {
    ReferencePixel({&backgroundA[p * 4], &icon[p * 4]}, &area[p * 2]);
    ReferencePixel({&backgroundB[p * 4], &icon[p * 4]}, &area[5832 + p * 2]);
  }
  for (int k = 0; k < 5; ++k) {
    const auto badge = Art(ArtName("modeBadge", k, "rgba").c_str());
    EXPECT_EQ(badge.size(), 24u * 24 * 4);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        const int under = (26 + y) * 54 + (3 + x);
        ReferencePixel({&backgroundA[under * 4], &icon[under * 4], &badge[(y * 24 + x) * 4]},
                       &area[11664 + k * 1152 + (y * 24 + x) * 2]);
      }
    }
  }
  if (!banner.empty()) std::copy(banner.begin(), banner.end(), area.begin() + 17424);
  return area;
}

struct SlotAreaCase {
  int feature;
  int colour;
  std::size_t length;
};

TEST(SlotImageArea, MatchesTheArtworkByteForByte) {
  ConfigurationRecord record{};  // all zeros, as the live record before a controller connects
  const SlotAreaCase cases[] = {
      {FEATURE_BUTTON_REMAPPING, 0, 17424},  // no banner
      {FEATURE_CUSTOM_IMAGE, 5, 17424},      // no banner
      {FEATURE_SNIPER_MODE, 3, 22528},
      {FEATURE_COMBO_SEQUENCES, 17, 22528},
  };
  for (const SlotAreaCase& c : cases) {
    record.slots[2].featureCode = static_cast<std::uint8_t>(200 + c.feature);
    record.SetIconColourValue(2, c.colour);
    SlotImageArea area;
    ASSERT_EQ(BuildSlotImageArea(record, 2, area), c.length) << c.feature;
    const std::vector<std::uint8_t> expected = ReferenceSlotArea(c.feature, c.colour);
    ASSERT_EQ(expected.size(), c.length);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), area.begin())) << "feature " << c.feature;
  }
}

TEST(SlotImageArea, ColourOutsideTheSwatchesIsDrawnAsTheFirst) {
  ConfigurationRecord record{};  // all zeros, as the live record before a controller connects
  record.slots[0].featureCode = 201;
  SlotImageArea expected;
  record.SetIconColourValue(0, 0);
  ASSERT_EQ(BuildSlotImageArea(record, 0, expected), 22528u);
  for (std::int32_t colour : {25, -1, 18}) {
    record.SetIconColourValue(0, colour);
    SlotImageArea area;
    ASSERT_EQ(BuildSlotImageArea(record, 0, area), 22528u);
    EXPECT_EQ(area, expected) << colour;
  }
}

// ---- Runs of the worker ------------------------------------------------------------------

class UpdateWorkerThreaded : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    workspace->live.record = DefaultRecord();
  }

  // The full update on this thread, to its end.
  [[nodiscard]] ControllerResult<void> RunWorkerToEnd() { return WriteAll(device); }

  void ExpectRunEnded() const {
    const LiveConfiguration& live = workspace->live;
    EXPECT_FALSE(live.configDirty);
    for (const auto& dirty : live.slotDirty) EXPECT_FALSE(dirty);
    EXPECT_FALSE(WriteRunning(workspace->status));
  }
};

TEST_F(UpdateWorkerThreaded, NoDirtySlotWritesOnlyTheRecord) {
  workspace->live.configDirty = true;
  setup.controller->FillFlash(SLOT_IMAGE_ADDRESSES[0], SLOT_IMAGE_ERASE_SIZE, 0x5A);
  setup.controller->ClearTrace();
  EXPECT_EQ(UploadByteCount(workspace->live, workspace->combos, workspace->customImageHeld), 0);

  // Watch the bar while the write runs on another thread, as on the window's controller
  // worker: nothing moves it before "Complete". The write sets the step before the
  // percentage, so reading them the other way round is safe.
  std::future<ControllerResult<void>> write = std::async(std::launch::async, [this] { return WriteAll(device); });
  bool movedEarly = false;
  while (write.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    const int percent = workspace->status.progressPercent;
    const char* step = workspace->status.progressStep;
    if (percent != 0 && (step == nullptr || std::string(step) != "Complete")) movedEarly = true;
  }
  const ControllerResult<void> written = write.get();
  EXPECT_FALSE(movedEarly);

  EXPECT_STREQ(workspace->status.progressStep.load(), "Complete");
  EXPECT_EQ(workspace->status.progressPercent.load(), 100);
  EXPECT_TRUE(written.Ok());
  EXPECT_TRUE(MessageBoxes().empty());
  ExpectRunEnded();
  // The default record as the controller receives it.
  const std::vector<std::uint8_t> record = Flash(0x8C000, 1548);
  EXPECT_EQ(record[4] | (record[5] << 8), 0x060C);
  EXPECT_EQ(record[8] | (record[9] << 8), 0x7D84);
  EXPECT_TRUE(AllBytesAre(Flash(SLOT_IMAGE_ADDRESSES[0], SLOT_IMAGE_ERASE_SIZE), 0x5A));
  // One erase, 97 record chunks and the version read; nothing else.
  int erases = 0, writes = 0, versionReads = 0;
  for (const TraceEntry& entry : setup.controller->Trace()) {
    if (entry.direction != TraceDirection::Out) continue;
    erases += entry.report[6] == 16;
    writes += entry.report[6] == 15;
    versionReads += entry.report[6] == 3;
  }
  EXPECT_EQ(erases, 1);
  EXPECT_EQ(writes, 97);
  EXPECT_EQ(versionReads, 1);
  EXPECT_FALSE(device->overallProgress);
}

TEST_F(UpdateWorkerThreaded, RecordOnlyWriteClearsTheFlagsEitherWay) {
  workspace->live.configDirty = true;
  workspace->live.slotDirty[1] = true;
  EXPECT_TRUE(workspace->updater.WriteRecordOnly(device));
  ExpectRunEnded();
  EXPECT_EQ(Flash(0x8C000 + 8, 2), (std::vector<std::uint8_t>{0x84, 0x7D}));

  workspace->live.slotDirty[3] = true;
  setup.controller->InjectFault({FaultKind::EraseFail, 1});
  EXPECT_FALSE(workspace->updater.WriteRecordOnly(device));
  ExpectRunEnded();
}

// A combo slot and a custom picture slot marked, one active combo sequence, every area the
// update may write filled with a pattern beforehand.
class FullUpdateThreaded : public UpdateWorkerThreaded {
 protected:
  static constexpr std::uint8_t kOldFlash = 0x5A;

  void SetUp() override {
    UpdateWorkerThreaded::SetUp();
    rendered = 0;
    workspace->live.record.slots[0].featureCode = 200;  // Combo Sequences
    workspace->live.record.slots[1].featureCode = 208;  // Custom Image
    LiveConfiguration& live = workspace->live;
    live.configDirty = true;
    live.slotDirty[0] = true;
    live.slotDirty[1] = true;

    ActiveCombos& active = workspace->combos.active;
    active.ids[0] = 0x0701;
    active.lengths[0] = sizeof(kBody);
    active.bodies[0] = kBody;
    active.names[0] = "Uppercut Chain";
    active.gameTitles[0] = "Street Brawler";
    active.count = 1;
    workspace->updater.SetComboImageRenderer([this](int entry, std::span<std::uint8_t, COMBO_IMAGE_SIZE> image) {
      ++rendered;
      std::fill(image.begin(), image.end(), static_cast<std::uint8_t>(0x10 + entry));
    });
    for (std::size_t i = 0; i < CUSTOM_IMAGE_SIZE; ++i) workspace->customImage[i] = static_cast<std::uint8_t>(i * 7);
    // A picture the player confirmed in this run.
    workspace->customImageHeld = true;

    for (int slot = 0; slot < 4; ++slot) setup.controller->FillFlash(SLOT_IMAGE_ADDRESSES[slot], 0x6000, kOldFlash);
    setup.controller->FillFlash(0x75000, 8192, kOldFlash);
    setup.controller->FillFlash(0xA5000, 0x5000, kOldFlash);
    setup.controller->FillFlash(0x81000, 40960, kOldFlash);
  }

  [[nodiscard]] bool SlotWritten(int slot) const {
    SlotImageArea area;
    const std::size_t length = BuildSlotImageArea(workspace->live.record, slot, area);
    return length > 0 &&
           Flash(SLOT_IMAGE_ADDRESSES[slot], length) == std::vector<std::uint8_t>(area.begin(), area.begin() + length);
  }
  [[nodiscard]] bool ComboBlockWritten() const {
    const std::vector<std::uint8_t> block = Flash(0x75000, 8192);
    return block[6] == 0x01 && block[7] == 0x07 && std::equal(kBody, kBody + sizeof(kBody), block.begin() + 144);
  }
  [[nodiscard]] bool ComboImageWritten() const { return AllBytesAre(Flash(0xA5000, 0x5000), 0x10); }
  [[nodiscard]] bool CustomPictureWritten() const {
    const std::vector<std::uint8_t> picture = Flash(0x81000, 40960);
    return std::equal(picture.begin(), picture.end(), workspace->customImage.begin());
  }
  [[nodiscard]] bool Untouched(std::uint32_t address, std::size_t length) const {
    return AllBytesAre(Flash(address, length), kOldFlash);
  }

  static constexpr std::uint8_t kBody[27] = {7, 0,    0,    0, 0xFF, 0xF7, 4, 0x00, 0x10, 4, 0x00, 0x00, 4, 0x00, 0x20,
                                             4, 0x00, 0x00, 4, 0x00, 0x40, 4, 0x00, 0x00, 4, 0x00, 0x80};
  int rendered = 0;
};

TEST_F(FullUpdateThreaded, WritesEveryMarkedSlotThenCombosThenTheCustomPicture) {
  EXPECT_EQ(UploadByteCount(workspace->live, workspace->combos, workspace->customImageHeld),
            22528 + 17424 + 40960 + 8192 + 20480);
  EXPECT_TRUE(RunWorkerToEnd().Ok());

  EXPECT_STREQ(workspace->status.progressStep.load(), "Complete");
  EXPECT_EQ(workspace->status.progressPercent.load(), 100);
  EXPECT_TRUE(MessageBoxes().empty());
  ExpectRunEnded();
  EXPECT_TRUE(SlotWritten(0));
  EXPECT_TRUE(SlotWritten(1));
  EXPECT_TRUE(Untouched(SLOT_IMAGE_ADDRESSES[2], 0x6000));
  EXPECT_TRUE(ComboBlockWritten());
  EXPECT_TRUE(ComboImageWritten());
  EXPECT_TRUE(CustomPictureWritten());
  EXPECT_EQ(rendered, 1);
  // Every data report was counted against the one total.
  EXPECT_EQ(device->overallDone.load(), (22528 + 17424 + 40960 + 8192 + 20480) / 16);
}

TEST_F(FullUpdateThreaded, CombosReadBackWithoutBodiesAreLeftOnTheController) {
  ActiveCombos& active = workspace->combos.active;
  active.bodies[0] = nullptr;
  active.names[0] = nullptr;
  active.gameTitles[0] = nullptr;
  EXPECT_EQ(UploadByteCount(workspace->live, workspace->combos, workspace->customImageHeld), 22528 + 17424 + 40960);
  EXPECT_TRUE(RunWorkerToEnd().Ok());
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_TRUE(Untouched(0x75000, 8192));
  EXPECT_TRUE(Untouched(0xA5000, 0x5000));
  EXPECT_TRUE(CustomPictureWritten());
  EXPECT_EQ(rendered, 0);
}

// After a restart the program holds no picture of the player's: a write of the Custom Image
// slot (its colour changed, say, or a profile loaded) leaves the controller's picture as it
// is instead of writing the empty buffer over it; the record still says a picture is there.
TEST_F(FullUpdateThreaded, WithoutAHeldPictureTheControllersPictureStays) {
  workspace->customImageHeld = false;
  workspace->customImage.fill(0);
  EXPECT_EQ(UploadByteCount(workspace->live, workspace->combos, workspace->customImageHeld),
            22528 + 17424 + 8192 + 20480);
  EXPECT_TRUE(RunWorkerToEnd().Ok());
  EXPECT_TRUE(MessageBoxes().empty());
  ExpectRunEnded();
  EXPECT_TRUE(SlotWritten(1));
  EXPECT_TRUE(Untouched(0x81000, 40960));
  EXPECT_EQ(device->overallDone.load(), (22528 + 17424 + 8192 + 20480) / 16);
}

struct FailureRow {
  const char* what;
  std::optional<Fault> fault;
  bool failAllocation;
  bool slot1Written;
  bool comboBlockWritten;
  int rendered;
  bool comboImageWritten;
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.what; }

class FullUpdateFailureThreaded : public FullUpdateThreaded, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FullUpdateFailureThreaded, FailsWithTheUpdateTextStopsAndEndsTheRun) {
  const FailureRow& row = GetParam();
  if (row.fault) setup.controller->InjectFault(*row.fault);
  if (row.failAllocation)
    workspace->updater.SetImageBufferAllocator([](std::size_t) { return std::unique_ptr<std::uint8_t[]>(); });

  const ControllerResult<void> written = RunWorkerToEnd();

  // The text the window's box shows (its box and outcome: tests/app/controller_jobs_test).
  ASSERT_FALSE(written.Ok());
  EXPECT_EQ(written.GetError().Reason(),
            "An error occurred when updating your controller\nplease remove your controller and restart the "
            "application\n");
  EXPECT_TRUE(MessageBoxes().empty()) << "the write itself shows no box";
  ExpectRunEnded();
  EXPECT_EQ(SlotWritten(1), row.slot1Written);
  EXPECT_EQ(ComboBlockWritten(), row.comboBlockWritten);
  EXPECT_EQ(rendered, row.rendered);
  EXPECT_EQ(ComboImageWritten(), row.comboImageWritten);
  // Only a failing image erase itself may have cleared part of the image area.
  if (std::string(row.what) != "combo image erase" && !row.comboImageWritten) {
    EXPECT_TRUE(Untouched(COMBO_IMAGE_BASE, COMBO_IMAGE_STRIDE));
  }
  EXPECT_FALSE(CustomPictureWritten());
}

constexpr Fault EraseFailsAt(std::uint32_t address) { return Fault{FaultKind::EraseFail, CMD_ERASE_MEMORY, address}; }

INSTANTIATE_TEST_SUITE_P(
    EachStep, FullUpdateFailureThreaded,
    ::testing::Values(FailureRow{"record erase", EraseFailsAt(CONFIG_RECORD_ADDRESS), false, false, false, 0, false},
                      FailureRow{"record write", Fault{FaultKind::DropAnswer, CMD_WRITE_MEMORY, CONFIG_RECORD_ADDRESS},
                                 false, false, false, 0, false},
                      FailureRow{"slot 0 erase", EraseFailsAt(SLOT_IMAGE_ADDRESSES[0]), false, false, false, 0, false},
                      FailureRow{"slot 1 erase", EraseFailsAt(SLOT_IMAGE_ADDRESSES[1]), false, false, false, 0, false},
                      FailureRow{"combo block erase", EraseFailsAt(COMBO_BLOCK_ADDRESS), false, true, false, 1, false},
                      FailureRow{"combo image buffer", std::nullopt, true, true, true, 0, false},
                      FailureRow{"combo image erase", EraseFailsAt(COMBO_IMAGE_BASE), false, true, true, 1, false},
                      FailureRow{"custom picture erase", EraseFailsAt(CUSTOM_IMAGE_ADDRESS), false, true, true, 1,
                                 true}));

TEST_F(FullUpdateThreaded, CustomPictureWriteFailureIsReported) {
  // The answer to the picture's first chunk is lost.
  setup.controller->InjectFault({FaultKind::DropAnswer, CMD_WRITE_MEMORY, CUSTOM_IMAGE_ADDRESS});
  const ControllerResult<void> written = RunWorkerToEnd();
  ASSERT_FALSE(written.Ok());
  EXPECT_EQ(written.GetError().Reason(), kUpdateFailedText);
  EXPECT_TRUE(ComboImageWritten());
  EXPECT_FALSE(CustomPictureWritten());
  ExpectRunEnded();
}

}  // namespace
}  // namespace torq
