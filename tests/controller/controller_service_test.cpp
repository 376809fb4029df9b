// The controller service against the virtual controller: where a failed operation stopped
// (stage, step, address), the read-back compare of a restore, and the firmware update with
// the defaults write after it, on a workspace with no window above it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/controller_workspace.h"
#include "controller/update_worker.h"
#include "device/protocol.h"
#include "firmware/firmware_layout.h"
#include "formats/flash_map.h"
#include "profiles/profile_storage.h"
#include "sim/firmware_image_rule.h"
#include "sim/virtual_controller.h"
#include "tests/support/stamped_record.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

using testing::StoredRecordFor;

// As torqctl waits: the controller that was reset is looked for on the bus until it is back,
// then connected again.
class BusReturn final : public ControllerReturn {
 public:
  BusReturn(HidTransport& transport, ControllerService& service) : transport_(transport), service_(service) {}

  ControllerResult<void> AwaitReconnect(ControllerStage stage) override {
    ++waits;
    for (int tries = 0; tries < 100; ++tries) {
      const auto present = transport_.Enumerate(kControllerVendorId, kControllerProductId);
      if (!present.empty()) {
        if (auto connected = service_.Connect(present.front().path); !connected.Ok())
          return Fail(ControllerError{stage, connected.GetError().error});
        return Success<ControllerError>();
      }
      transport_.SleepMs(100);
    }
    return Fail(ControllerError::At(stage, "the controller did not come back"));
  }

  int waits = 0;

 private:
  HidTransport& transport_;
  ControllerService& service_;
};

class ControllerServiceTest : public ::testing::Test {
 protected:
  // A controller running version with its record, connected through the service.
  void Connect(std::uint16_t version = REQUIRED_FIRMWARE_VERSION, bool marker = false) {
    VirtualControllerOptions options;
    options.firmwareVersion = version;
    setup = CreateVirtualController(options, LinkMode::Instant, false);
    setup.transport->SetDefaultFirmwareRule(FirmwareImageRule());
    setup.controller->ProgramFlash(CONFIG_RECORD_ADDRESS, StoredRecordFor(version));
    if (marker) setup.controller->ProgramFlash(FIRMWARE_FLASH_ADDRESS, BuildFirmwareImage(version));
    ASSERT_TRUE(setup.controller->Plug());
    workspace = std::make_unique<ControllerWorkspace>(setup.transport, Reporter());
    const ControllerResult<ControllerSnapshot> connected = Service().Connect("");
    ASSERT_TRUE(connected.Ok()) << connected.GetError().Reason();
    ASSERT_EQ(connected->reportedFirmware, version);
  }
  ControllerService& Service() { return workspace->service; }
  [[nodiscard]] std::vector<std::uint8_t> Flash(std::uint32_t address, std::size_t length) const {
    return setup.controller->ReadFlash(address, length);
  }
  [[nodiscard]] std::vector<std::uint8_t> LiveRecord() const {
    return {workspace->live.record.Bytes().begin(), workspace->live.record.Bytes().end()};
  }

  VirtualSetup setup;
  std::unique_ptr<ControllerWorkspace> workspace;
  NoProgress progress;
};

struct CommitFailure {
  const char* name;
  Fault fault;
  const char* step;
  std::uint32_t address;
};

void PrintTo(const CommitFailure& row, std::ostream* out) { *out << row.name; }

class CommitFailureTest : public ControllerServiceTest, public ::testing::WithParamInterface<CommitFailure> {};

// A slot marked for upload makes the commit a full update: a transfer lost in any of its
// areas ends it in that area's step, at that area's address.
TEST_P(CommitFailureTest, NamesTheStepAndTheAddress) {
  Connect();
  workspace->live.record.slots[1].featureCode = FEATURE_CODE_BASE + FEATURE_CUSTOM_IMAGE;
  workspace->live.configDirty = true;
  workspace->live.slotDirty[1] = true;
  workspace->customImageHeld = true;  // a picture of the player's, so that it is uploaded
  setup.controller->InjectFault(GetParam().fault);

  const ControllerResult<void> committed = Service().Commit(progress);

  ASSERT_FALSE(committed.Ok());
  const ControllerError& error = committed.GetError();
  EXPECT_EQ(error.stage, ControllerStage::Write);
  EXPECT_EQ(error.Reason(), kUpdateFailedText);
  EXPECT_EQ(error.error.step, GetParam().step);
  EXPECT_EQ(error.error.address, GetParam().address);
  // A failed update leaves nothing marked as if it had been written.
  EXPECT_FALSE(workspace->live.configDirty);
}

INSTANTIATE_TEST_SUITE_P(EachArea, CommitFailureTest,
                         ::testing::Values(CommitFailure{"record",
                                                         {FaultKind::DropAnswer, CMD_ERASE_MEMORY,
                                                          CONFIG_RECORD_ADDRESS},
                                                         kStepInitialising,
                                                         CONFIG_RECORD_ADDRESS},
                                           CommitFailure{"slot picture",
                                                         {FaultKind::DropAnswer, CMD_WRITE_MEMORY,
                                                          AddressRange{SLOT_IMAGE_ADDRESSES[1] + 0x100}},
                                                         kStepUploadingFeature[1],
                                                         SLOT_IMAGE_ADDRESSES[1]},
                                           CommitFailure{"custom picture",
                                                         {FaultKind::EraseFail, CMD_ERASE_MEMORY, CUSTOM_IMAGE_ADDRESS},
                                                         kStepUploadingCustomImage,
                                                         CUSTOM_IMAGE_ADDRESS}));

// The record-only forms read the record back: a chunk that comes back other than written is
// reported with the address of its first differing byte, and one that does not come back at
// all as unreadable.
TEST_F(ControllerServiceTest, RestoreComparesTheRecordReadBack) {
  Connect();
  const testing::TempDir dir;
  const std::string profile = dir.File("kept.profile");
  ASSERT_TRUE(Service().Backup(profile).Ok());

  struct Row {
    FaultKind kind;
    ControllerStage stage;
    std::optional<std::uint32_t> address;
  };
  for (const Row& row : {Row{FaultKind::CorruptAnswer, ControllerStage::ReadBackDiffers, CONFIG_RECORD_ADDRESS + 0x30},
                         Row{FaultKind::DropAnswer, ControllerStage::ReadBack, CONFIG_RECORD_ADDRESS}}) {
    setup.controller->InjectFault({row.kind, CMD_READ_MEMORY, AddressRange{CONFIG_RECORD_ADDRESS + 0x30}});
    const ControllerResult<void> restored = Service().Restore(profile);
    ASSERT_FALSE(restored.Ok());
    EXPECT_EQ(restored.GetError().stage, row.stage);
    EXPECT_EQ(restored.GetError().error.address, row.address);
    // The write itself went through; only the check found the fault.
    EXPECT_EQ(Flash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE), LiveRecord());
  }
  EXPECT_TRUE(Service().Restore(profile).Ok());
}

TEST_F(ControllerServiceTest, RestoreOfAFileThatIsNoProfileWritesNothing) {
  Connect();
  const testing::TempDir dir;
  const std::string file = dir.File("not.profile");
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("not a profile", out);
    std::fclose(out);
  }
  const std::vector<std::uint8_t> before = Flash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE);
  setup.controller->ClearTrace();

  const ControllerResult<void> restored = Service().Restore(file);

  ASSERT_FALSE(restored.Ok());
  EXPECT_EQ(restored.GetError().stage, ControllerStage::ProfileInvalid);
  EXPECT_EQ(restored.GetError().Reason(), kProfileNotValid);
  EXPECT_TRUE(setup.controller->Trace().empty());
  EXPECT_EQ(Flash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE), before);
}

// With and without an application installed by this tool: the update ends with the carried
// firmware running and the built-in configuration written whole, pictures included.
TEST_F(ControllerServiceTest, FirmwareUpdateEndsWithTheDefaultsWritten) {
  for (const bool marker : {false, true}) {
    SCOPED_TRACE(marker ? "application installed" : "no application header");
    Connect(0x0232, marker);
    BusReturn returns(*setup.transport, Service());

    const ControllerResult<FirmwareUpdateOutcome> updated = Service().UpdateFirmware(returns, progress);

    ASSERT_TRUE(updated.Ok()) << updated.GetError().Reason();
    EXPECT_EQ(*updated, FirmwareUpdateOutcome::Updated);
    EXPECT_EQ(returns.waits, marker ? 2 : 1);
    EXPECT_EQ(workspace->status.controllerFirmware.load(), CarriedFirmwareVersion());
    EXPECT_TRUE(IsFirmwareHeader(Flash(FIRMWARE_FLASH_ADDRESS, FIRMWARE_HEADER_SIZE)));
    EXPECT_EQ(Flash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE), LiveRecord());
    EXPECT_EQ(workspace->live.record.slots[0].featureCode, DefaultRecord().slots[0].featureCode);
    SlotImageArea area{};
    const std::size_t length = BuildSlotImageArea(workspace->live.record, 0, area);
    ASSERT_GT(length, 0U);
    EXPECT_EQ(Flash(SLOT_IMAGE_ADDRESSES[0], length), std::vector<std::uint8_t>(area.begin(), area.begin() + length));
    EXPECT_FALSE(workspace->live.configDirty);
    EXPECT_FALSE(workspace->status.firmwareBusy);
  }
}

TEST_F(ControllerServiceTest, FirmwareStepFailureStopsBeforeTheController) {
  Connect(0x0232);
  BusReturn returns(*setup.transport, Service());
  setup.controller->InjectFault({FaultKind::EraseFail, CMD_ERASE_MEMORY, AddressRange{FIRMWARE_FLASH_ADDRESS}});

  const ControllerResult<FirmwareUpdateOutcome> updated = Service().UpdateFirmware(returns, progress);

  ASSERT_FALSE(updated.Ok());
  const ControllerError& error = updated.GetError();
  EXPECT_EQ(error.stage, ControllerStage::Reprogram);
  EXPECT_EQ(error.Reason(), kFirmwareEraseFailed);
  EXPECT_EQ(error.error.step, kFirmwareStepErasing);
  EXPECT_EQ(error.error.address, FIRMWARE_FLASH_ADDRESS);
  EXPECT_EQ(returns.waits, 0);
  EXPECT_FALSE(IsFirmwareHeader(Flash(FIRMWARE_FLASH_ADDRESS, FIRMWARE_HEADER_SIZE)));
}

TEST_F(ControllerServiceTest, FirmwareUpToDateIsLeftAlone) {
  Connect();
  BusReturn returns(*setup.transport, Service());
  setup.controller->ClearTrace();

  const ControllerResult<FirmwareUpdateOutcome> updated = Service().UpdateFirmware(returns, progress);

  ASSERT_TRUE(updated.Ok());
  EXPECT_EQ(*updated, FirmwareUpdateOutcome::NotNeeded);
  EXPECT_TRUE(setup.controller->Trace().empty());
}

}  // namespace
}  // namespace torq
