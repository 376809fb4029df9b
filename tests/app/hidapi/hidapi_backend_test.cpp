// The real hidraw backend and the real udev monitor, on an emulated controller (umockdev)
// whose reports come from the virtual controller on the real-time link: enumeration, the
// connect sequence, a full update, a firmware update, and an unplug in the middle of a batch
// followed by a replug, each seen by the monitor and handled as the program handles it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/frame_loop.h"
#include "device/protocol.h"
#include "firmware/firmware_layout.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/hid/hidapi/hidapi_transport.h"
#include "tests/app/hidapi/hidraw_emulation.h"
#include "tests/support/program_fixture.h"
#include "tests/support/stamped_record.h"

namespace torq::testing {
namespace {

// The write the state machine starts when the write button asks for the full update, on
// the controller worker.
void StartWrite(Program& program) {
  ASSERT_TRUE(program.controllerJobs.StartFullWrite());
  program.shell.appState = STATE_FLASH_WRITE_WAIT;
}

// The write's end, as the frame takes it (at most 30 s): whether it went through.
std::optional<bool> WaitForWrite(Program& program) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (const std::optional<ControllerJobEnd> end = program.controllerJobs.TakeEnd()) {
      if (const auto* write = std::get_if<FullWriteEnded>(&*end)) return write->written;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

class HidapiBackend : public ProgramFixture {
 protected:
  void SetUp() override {
    if (const std::string why = EmulatedHidraw::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
    // hidapi opens the node without O_NOCTTY: in a session leader the emulated node (a pty)
    // would become the controlling terminal, and its end would hang the process up.
    if (::getsid(0) == ::getpid()) ::signal(SIGHUP, SIG_IGN);
    model_ = std::make_shared<VirtualHidTransport>(LinkMode::Usb);
    controller_ = model_->AddController();
    controller_->ProgramFlash(CONFIG_RECORD_ADDRESS, StoredRecordFor(0x0233));
    controller_->FillFlash(COMBO_BLOCK_ADDRESS, COMBO_BLOCK_SIZE, 0);
    emulation_ = std::make_unique<EmulatedHidraw>(model_, controller_);
    if (emulation_->Unavailable()) GTEST_SKIP() << emulation_->Error();
    ASSERT_TRUE(emulation_->Ready()) << emulation_->Error();

    transport_ = CreateHidapiTransport();
    program->connection.SetTransport(transport_);
    deviceChanges_ = transport_->WatchDeviceChanges(program->deviceChanges);
    ASSERT_NE(deviceChanges_, nullptr) << "the udev monitor did not start";

    ASSERT_TRUE(controller_->Plug());
    ASSERT_TRUE(emulation_->WaitPresent(true, 5000)) << emulation_->Error();
  }

  void TearDown() override {
    deviceChanges_.reset();
    program.reset();
    transport_.reset();
    emulation_.reset();
  }

  // Hands the device changes the monitor posted so far to the program, as a frame does,
  // until one of kind (for node, when given) has arrived (at most 10 s).
  [[nodiscard]] bool DispatchUntil(DeviceChange::Kind kind, const std::string& node = {}) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      for (const DeviceChange& change : program->deviceChanges.TakeAll()) {
        notices_.push_back(change);
        program->deviceChangeHandler.Handle(change);
      }
      for (const DeviceChange& notice : notices_)
        if (notice.kind == kind && (node.empty() || notice.path == node)) return true;
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  [[nodiscard]] std::vector<DialogCall> BoxCalls() const {
    std::vector<DialogCall> boxes;
    for (const DialogCall& call : dialogs.Calls())
      if (call.kind == DialogCall::Kind::Message) boxes.push_back(call);
    return boxes;
  }

  // Requests the model took, in order: every one in a frame of its own.
  void ExpectPacedRequests() const {
    std::uint64_t last = 0;
    int requests = 0;
    for (const TraceEntry& entry : controller_->Trace()) {
      if (entry.direction != TraceDirection::Out) continue;
      if (requests++ > 0) {
        EXPECT_GT(entry.timeMs, last);
      }
      last = entry.timeMs;
    }
    EXPECT_GT(requests, 0);
  }

  std::shared_ptr<VirtualHidTransport> model_;
  std::shared_ptr<VirtualController> controller_;
  std::unique_ptr<EmulatedHidraw> emulation_;
  std::shared_ptr<HidTransport> transport_;
  std::unique_ptr<DeviceChangeWatch> deviceChanges_;
  std::vector<DeviceChange> notices_;
};

TEST_F(HidapiBackend, EnumerationFindsTheControllerAndTheProgramConnects) {
  const std::vector<HidDeviceInfo> found = transport_->Enumerate(kControllerVendorId, kControllerProductId);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, "/dev/hidraw0");
  EXPECT_EQ(found[0].vendorId, kControllerVendorId);
  EXPECT_EQ(found[0].productId, kControllerProductId);
  EXPECT_TRUE(transport_->Enumerate(kControllerVendorId, 0x0001).empty());
  // The arrival comes through the monitor, with the node the transport opens; the hook
  // connects the controller as it does on the desktop.
  ASSERT_TRUE(DispatchUntil(DeviceChange::Kind::Arrival));
  EXPECT_EQ(notices_.front(), (DeviceChange{DeviceChange::Kind::Arrival, "/dev/hidraw0"}));
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_EQ(program->shell.controllerFirmware, 0x0233);
  // The live record is the controller's, with its checksum field left at zero.
  std::vector<std::uint8_t> stored = StoredRecordFor(0x0233);
  stored[8] = stored[9] = 0;
  EXPECT_EQ(std::memcmp(program->live.record.Bytes().data(), stored.data(), stored.size()), 0);
  EXPECT_TRUE(BoxCalls().empty());
  ExpectPacedRequests();
}

TEST_F(HidapiBackend, FullUpdateReachesTheControllersFlash) {
  program->connection.WriteRadioState(nullptr);
  ASSERT_TRUE(program->shell.controllerConnected);
  program->live.record.slots[0].featureCode = 201;
  program->live.configDirty = true;
  program->live.slotDirty[0] = true;
  StartWrite(*program);
  EXPECT_EQ(WaitForWrite(*program), std::optional<bool>(true));
  EXPECT_TRUE(BoxCalls().empty());
  EXPECT_FALSE(WriteFailed(program->shell));

  // Read back through the backend on a fresh connect.
  program->connection.ControllerRemoved();
  program->live.record = DefaultRecord();
  program->connection.WriteRadioState(nullptr);
  ASSERT_TRUE(program->shell.controllerConnected);
  EXPECT_EQ(program->live.record.slots[0].featureCode, 201);
  // Slot 1's picture was written too (the flash held none before).
  const std::vector<std::uint8_t> picture = controller_->ReadFlash(SLOT_IMAGE_ADDRESSES[0], 0x6000);
  EXPECT_FALSE(std::all_of(picture.begin(), picture.end(), [](std::uint8_t b) { return b == 0xFF; }));
  ExpectPacedRequests();
}

TEST_F(HidapiBackend, FirmwareUpdateResetsTheControllerWhichLeavesAndComesBack) {
  program->connection.WriteRadioState(nullptr);
  ASSERT_TRUE(program->shell.controllerConnected);
  program->shell.firmwareBusy = true;
  (void)program->firmware.Reprogram(program->connection.Device());
  EXPECT_FALSE(program->shell.firmwareBusy);
  EXPECT_STREQ(program->shell.progressStep.load(), "");
  EXPECT_TRUE(IsFirmwareHeader(controller_->ReadFlash(FIRMWARE_FLASH_ADDRESS, FIRMWARE_HEADER_SIZE)));
  EXPECT_EQ(controller_->Stats().resets, 1);

  // The reset takes the device off the bus and brings it back; the monitor sees both.
  ASSERT_TRUE(DispatchUntil(DeviceChange::Kind::Removal));
  ASSERT_TRUE(emulation_->WaitPresent(true, 10000));
  ASSERT_TRUE(DispatchUntil(DeviceChange::Kind::Arrival, "/dev/hidraw1"));
  EXPECT_EQ(emulation_->Removals(), 1);
  EXPECT_TRUE(controller_->ApplicationRuns());
  // The program connects the controller that came back, through its new node.
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_EQ(program->shell.controllerFirmware, CARRIED_FIRMWARE_VERSION);
}

TEST_F(HidapiBackend, UnplugInTheMiddleOfABatchAndAReplugAreSeenAndHandled) {
  ASSERT_TRUE(DispatchUntil(DeviceChange::Kind::Arrival));
  ASSERT_TRUE(program->shell.controllerConnected);
  program->live.record = DefaultRecord();
  for (auto& dirty : program->live.slotDirty) dirty = true;
  program->live.configDirty = true;
  // The controller leaves at the 300th chunk of the first slot's picture.
  controller_->InjectFault(
      {FaultKind::Unplug, CMD_WRITE_MEMORY, AddressRange{SLOT_IMAGE_ADDRESSES[0], SLOT_IMAGE_ADDRESSES[1] - 1}, 300});
  StartWrite(*program);

  ASSERT_TRUE(emulation_->WaitPresent(false, 30000));
  ASSERT_TRUE(DispatchUntil(DeviceChange::Kind::Removal));
  EXPECT_FALSE(program->shell.controllerConnected);
  // Its remaining exchanges failed on the dead node.
  EXPECT_EQ(WaitForWrite(*program), std::optional<bool>(false));

  ASSERT_TRUE(controller_->Plug());
  ASSERT_TRUE(emulation_->WaitPresent(true, 5000));
  ASSERT_TRUE(DispatchUntil(DeviceChange::Kind::Arrival, "/dev/hidraw1"));
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_EQ(emulation_->Arrivals(), 2);
}

}  // namespace
}  // namespace torq::testing
