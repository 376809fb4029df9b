// The connect sequence against the virtual controller: what it sends, what it loads, the
// flags it sets, and how it ends when a step fails.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "combos/combo_block.h"
#include "controller/firmware_update.h"
#include "device/protocol.h"
#include "firmware/firmware_layout.h"
#include "tests/connection/link_fixture.h"

namespace torq {
namespace {

using testing::ConnectionFixture;
using testing::StampedAsWritten;

// Command codes of the requests the controller took, in order (payload byte 5).
std::vector<int> RequestCommands(const VirtualController& controller) {
  std::vector<int> commands;
  for (const TraceEntry& entry : controller.Trace())
    if (entry.direction == TraceDirection::Out && entry.report.size() > 6) commands.push_back(entry.report[6]);
  return commands;
}

std::vector<int> Repeat(int command, int times) { return std::vector<int>(static_cast<std::size_t>(times), command); }

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ConnectSequence : public ConnectionFixture {
 protected:
  void Plug() { ASSERT_TRUE(setup.controller->Plug()); }
};

TEST_F(ConnectSequence, DefaultRecordConnectsAndFadesIn) {
  AddController();
  Plug();
  program->connection.WriteRadioState(nullptr);

  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_EQ(program->shell.controllerFirmware, 0x0233);
  EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_IN);
  EXPECT_FALSE(program->shell.firmwareOutOfDate);
  EXPECT_FALSE(program->shell.alreadyUpgraded);
  EXPECT_FALSE(program->live.unsavedChanges);
  EXPECT_FALSE(program->live.configDirty);
  EXPECT_EQ(pauses, std::vector<int>{kVersionReadPauseMs});
  EXPECT_TRUE(Logged("Device Version = 0x0233"));
  EXPECT_TRUE(Boxes().empty());
  ASSERT_NE(program->connection.Device(), nullptr);
  EXPECT_TRUE(program->connection.Device()->isOpen);

  // The live record is the controller's, with its checksum field left at zero.
  std::vector<std::uint8_t> flash = setup.controller->ReadFlash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE);
  flash[8] = flash[9] = 0;
  EXPECT_EQ(std::memcmp(flash.data(), program->live.record.Bytes().data(), CONFIG_RECORD_SIZE), 0);

  // Radio state, version, 97 record chunks, 512 combo chunks, input reports on, off, the
  // marker chunk, off again.
  const std::vector<int> expected = Concat({{22, 3}, Repeat(14, 97), Repeat(14, 512), {1, 2, 14, 2}});
  EXPECT_EQ(RequestCommands(*setup.controller), expected);
  EXPECT_FALSE(setup.controller->InputReportsOn());
}

TEST_F(ConnectSequence, OpensTheGivenPath) {
  AddController();
  Plug();
  program->connection.WriteRadioState(setup.controller->DevicePath().c_str());
  EXPECT_TRUE(program->shell.controllerConnected);
}

TEST_F(ConnectSequence, UnknownPathOpensNothing) {
  AddController();
  Plug();
  program->connection.WriteRadioState("VIRTUAL:NOSUCHDEVICE");
  EXPECT_FALSE(program->shell.controllerConnected);
  EXPECT_EQ(program->connection.Device(), nullptr);
  EXPECT_TRUE(Logged("HidDevHandle = INVALID_HANDLE_VALUE"));
  EXPECT_TRUE(RequestCommands(*setup.controller).empty());
}

TEST_F(ConnectSequence, NoControllerIsQuiet) {
  AddController();  // on the bus list, but never plugged
  program->connection.WriteRadioState(nullptr);
  EXPECT_FALSE(program->shell.controllerConnected);
  EXPECT_EQ(program->shell.appState, STATE_WAITING);
  EXPECT_TRUE(Log().empty());
}

TEST_F(ConnectSequence, OldFirmwareAsksForAnUpdate) {
  ConfigurationRecord record = StampedDefault();
  record.SetFirmwareVersion(0x0232);
  record = StampedAsWritten(record);
  AddController(0x0232, &record);
  Plug();
  program->connection.WriteRadioState(nullptr);
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_TRUE(program->shell.firmwareOutOfDate);
  EXPECT_TRUE(Logged("Firmware 562 < 563 - update required"));
  EXPECT_TRUE(Boxes().empty());  // its own record is valid for it
}

TEST_F(ConnectSequence, NewerFirmwareIsNotOutOfDate) {
  ConfigurationRecord record = StampedDefault();
  record.SetFirmwareVersion(0x0240);
  record = StampedAsWritten(record);
  AddController(0x0240, &record);
  Plug();
  program->connection.WriteRadioState(nullptr);
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_FALSE(program->shell.firmwareOutOfDate);
}

TEST_F(ConnectSequence, RecordOfAnotherVersionIsReplacedByTheDefault) {
  ConfigurationRecord record = StampedDefault();
  record.SetFirmwareVersion(0x0232);
  record.slots[0].featureCode = 200;  // holds combos, but the record is not used at all
  AddController(0x0233, &record);
  std::vector<std::uint8_t> combos(COMBO_BLOCK_SIZE, 0);
  combos[6] = 0x01;
  combos[7] = 0x07;  // id 0x0701 in entry 0
  setup.controller->ProgramFlash(COMBO_BLOCK_ADDRESS, combos);
  Plug();
  program->connection.WriteRadioState(nullptr);

  EXPECT_EQ(Boxes(), std::vector<std::string>{"CONTROLLER DATA NOT VALID - RESETING!"});
  EXPECT_EQ(dialogs.Calls().at(0).icon, MessageIcon::Error);
  EXPECT_TRUE(Logged("firmware version 0233"));
  EXPECT_TRUE(Logged("Copy some default data for the current version\n"));
  EXPECT_EQ(std::memcmp(&program->live.record, &DefaultRecord(), CONFIG_RECORD_SIZE), 0);
  EXPECT_TRUE(program->live.configDirty);
  for (auto& dirty : program->live.slotDirty) EXPECT_TRUE(dirty);
  EXPECT_EQ(program->combos.active.count, 0);
  EXPECT_TRUE(
      std::all_of(program->combos.block.begin(), program->combos.block.end(), [](std::uint8_t b) { return b == 0; }));
  // Connected with the default record; the fade-in forgets the unsaved mark.
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_EQ(program->shell.appState, STATE_CONTROLLER_TWEEN_IN);
}

TEST_F(ConnectSequence, CombosAreKeptOnlyForAComboSlot) {
  std::vector<std::uint8_t> combos(COMBO_BLOCK_SIZE, 0);
  const std::uint16_t ids[4] = {0x0701, 0, 0xFFFF, 0x0E05};
  for (int i = 0; i < 4; ++i) {
    combos[static_cast<std::size_t>(i * 8 + 6)] = static_cast<std::uint8_t>(ids[i] & 0xFF);
    combos[static_cast<std::size_t>(i * 8 + 7)] = static_cast<std::uint8_t>(ids[i] >> 8);
  }
  for (bool comboSlot : {true, false}) {
    SCOPED_TRACE(comboSlot ? "with a combo slot" : "without a combo slot");
    // A list left from an earlier editor confirm must neither grow nor lend its bodies
    // and texts to the ids read back.
    static const std::uint8_t staleBody[4] = {1, 2, 3, 4};
    program->combos.active.count = 5;
    program->combos.active.lengths[0] = 4;
    program->combos.active.bodies[0] = staleBody;
    program->combos.active.names[0] = "stale";
    program->combos.active.gameTitles[0] = "stale";
    ConfigurationRecord record = StampedDefault();
    if (comboSlot) record.slots[2].featureCode = 200;
    record = StampedAsWritten(record);
    AddController(0x0233, &record);
    setup.controller->ProgramFlash(COMBO_BLOCK_ADDRESS, combos);
    Plug();
    program->connection.WriteRadioState(nullptr);
    ASSERT_TRUE(program->shell.controllerConnected);
    if (comboSlot) {
      ASSERT_EQ(program->combos.active.count, 2);
      EXPECT_EQ(program->combos.active.ids[0], 0x0701u);
      EXPECT_EQ(program->combos.active.ids[1], 0x0E05u);
      EXPECT_EQ(std::memcmp(program->combos.block.data(), combos.data(), COMBO_BLOCK_SIZE), 0);
      EXPECT_EQ(program->combos.active.lengths[0], 0u);
      EXPECT_EQ(program->combos.active.bodies[0], nullptr);
      EXPECT_EQ(program->combos.active.names[0], nullptr);
      EXPECT_EQ(program->combos.active.gameTitles[0], nullptr);
    } else {
      EXPECT_EQ(program->combos.active.count, 0);
      EXPECT_TRUE(std::all_of(program->combos.block.begin(), program->combos.block.end(),
                              [](std::uint8_t b) { return b == 0; }));
    }
    program->connection.ControllerRemoved();
  }
}

TEST_F(ConnectSequence, MarkerMeansAlreadyUpgraded) {
  AddController();
  setup.controller->SetFirmwareMarker(true);
  Plug();
  program->connection.WriteRadioState(nullptr);
  EXPECT_TRUE(program->shell.alreadyUpgraded);
  EXPECT_TRUE(Logged("Device already upgraded"));
}

TEST_F(ConnectSequence, FailedMarkerReadLeavesItClearWithoutALine) {
  AddController();
  setup.controller->SetFirmwareMarker(true);
  program->shell.alreadyUpgraded = true;  // from an earlier connection
  Plug();
  setup.controller->InjectFault({FaultKind::DropAnswer, CMD_READ_MEMORY, FIRMWARE_FLASH_ADDRESS});
  program->connection.WriteRadioState(nullptr);
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_FALSE(program->shell.alreadyUpgraded);
  EXPECT_FALSE(Logged("Device already upgraded"));
}

TEST_F(ConnectSequence, FirmwareBusySkipsTheRecord) {
  AddController();
  program->shell.firmwareBusy = true;
  program->shell.appState = STATE_FIRMWARE_UPDATE;
  Plug();
  program->connection.WriteRadioState(nullptr);
  EXPECT_TRUE(Logged("Data mismatch - check version number"));
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_EQ(program->shell.appState, STATE_FIRMWARE_UPDATE);  // no fade during an update
  const auto zeros = std::vector<std::uint8_t>(CONFIG_RECORD_SIZE, 0);
  EXPECT_EQ(std::memcmp(program->live.record.Bytes().data(), zeros.data(), CONFIG_RECORD_SIZE), 0);
  EXPECT_EQ(RequestCommands(*setup.controller), (std::vector<int>{22, 3, 1, 2, 14, 2}));
}

// The firmware worker runs on its own thread.
class ConnectSequenceThreaded : public ConnectSequence {};

TEST_F(ConnectSequenceThreaded, AutoUpdateStartsTheFirmwareWorker) {
  AddController(0x0100);
  program->shell.firmwareBusy = true;
  program->shell.autoUpdate = true;
  program->shell.appState = STATE_FIRMWARE_FINAL_NOTIFICATION;
  Plug();
  program->connection.WriteRadioState(nullptr);
  EXPECT_TRUE(Logged("Auto update activated"));
  EXPECT_FALSE(program->shell.autoUpdate);
  EXPECT_FALSE(program->shell.firmwareOutOfDate);  // the update is already under way
  // The update runs on the controller worker and, after the reset, waits there for the
  // controller to return; its run is judged once the reprogramming has ended: it was
  // started (state 15) and went all the way to the reset.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (program->shell.firmwareBusy && !program->shell.firmwareFailed && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(program->shell.firmwareFailed);
  EXPECT_EQ(program->shell.appState, STATE_FIRMWARE_UPDATE);
  EXPECT_TRUE(Logged("Reset complete"));
  EXPECT_STREQ(program->shell.progressHeading.load(), kFirmwareDoneHeading);
  // The connect had quieted the controller before the worker's first request (its radio
  // state): nothing of the main thread falls among the worker's reports.
  const std::vector<int> commands = RequestCommands(*setup.controller);
  const auto workerStart = std::find(commands.begin() + 1, commands.end(), CMD_SEND_RADIO_STATE);
  ASSERT_NE(workerStart, commands.end());
  EXPECT_EQ(std::vector<int>(commands.begin(), workerStart), (std::vector<int>{22, 3, 1, 2, 14, 2}));
  EXPECT_EQ(std::count(workerStart, commands.end(), CMD_DISABLE_INPUT_REPORTS), 0);
}

struct ConnectFault {
  const char* name;
  Fault fault;
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  bool deviceKept;  // open but not connected
};

void PrintTo(const ConnectFault& row, std::ostream* out) { *out << row.name; }

class ConnectSequenceFault : public ConnectSequence, public ::testing::WithParamInterface<ConnectFault> {};

TEST_P(ConnectSequenceFault, LeavesTheControllerUnconnectedUntilTheNextArrival) {
  const ConnectFault& row = GetParam();
  AddController();
  Plug();
  setup.controller->InjectFault(row.fault);
  program->connection.WriteRadioState(nullptr);

  EXPECT_FALSE(program->shell.controllerConnected);
  EXPECT_EQ(program->shell.controllerFirmware, 0);
  EXPECT_EQ(program->shell.appState, STATE_WAITING);
  EXPECT_EQ(Boxes(), row.boxes);
  for (const std::string& line : row.lines) EXPECT_TRUE(Logged(line)) << line;
  EXPECT_EQ(program->connection.Device() != nullptr, row.deviceKept);
  EXPECT_FALSE(Logged("Device Version = 0x0233") && !row.deviceKept);

  // The next arrival connects.
  setup.controller->ClearFaults();
  ASSERT_TRUE(setup.controller->Unplug());
  ASSERT_TRUE(setup.controller->Plug());
  program->connection.WriteRadioState(setup.controller->DevicePath().c_str());
  EXPECT_TRUE(program->shell.controllerConnected);
  program->connection.ControllerRemoved();
}

constexpr std::uint32_t kLastRecordChunk = CONFIG_RECORD_ADDRESS + (CONFIG_RECORD_SIZE - 1) / kChunkSize * kChunkSize;
constexpr std::uint32_t kLastComboChunk = COMBO_BLOCK_ADDRESS + COMBO_BLOCK_SIZE - kChunkSize;

INSTANTIATE_TEST_SUITE_P(EachStep, ConnectSequenceFault,
                         ::testing::Values(ConnectFault{"radio state answer lost",
                                                        {FaultKind::DropAnswer, CMD_SEND_RADIO_STATE},
                                                        {"WriteRadioState - FAIL"},
                                                        {kRadioStateFailBox},
                                                        false},
                                           ConnectFault{"version answer lost",
                                                        {FaultKind::DropAnswer, CMD_READ_FIRMWARE_VERSION},
                                                        {"ERROR Reading firmware version"},
                                                        {},
                                                        false},
                                           ConnectFault{"version answer for another command",
                                                        {FaultKind::WrongCommand, CMD_READ_FIRMWARE_VERSION},
                                                        {"CheckResponse : data lost", "GetResponse : data lost",
                                                         "ERROR Reading firmware version"},
                                                        {},
                                                        false},
                                           ConnectFault{"record chunk lost",
                                                        {FaultKind::DropAnswer, CMD_READ_MEMORY, CONFIG_RECORD_ADDRESS},
                                                        {"EMR - Timeout"},
                                                        {},
                                                        true},
                                           ConnectFault{"last record chunk mis-tagged",
                                                        {FaultKind::WrongTag, CMD_READ_MEMORY, kLastRecordChunk},
                                                        {"CheckResponse : data lost"},
                                                        {},
                                                        true},
                                           ConnectFault{"combo chunk lost",
                                                        {FaultKind::DropAnswer, CMD_READ_MEMORY, kLastComboChunk},
                                                        {"EMR - Timeout2"},
                                                        {},
                                                        true},
                                           ConnectFault{"controller stops answering",
                                                        {FaultKind::Stall, CMD_READ_MEMORY, CONFIG_RECORD_ADDRESS},
                                                        {"EMR - Timeout"},
                                                        {},
                                                        true}));

TEST_F(ConnectSequence, UnplugMidwayEndsCleanly) {
  AddController();
  Plug();
  // In the middle of the record read.
  setup.controller->InjectFault({FaultKind::Unplug, CMD_READ_MEMORY, CONFIG_RECORD_ADDRESS + 48 * kChunkSize});
  program->connection.WriteRadioState(nullptr);
  EXPECT_FALSE(program->shell.controllerConnected);
  EXPECT_EQ(program->shell.appState, STATE_WAITING);
}

class ControllerRemoval : public ConnectionFixture {
 protected:
  void Connect() {
    AddController();
    ASSERT_TRUE(setup.controller->Plug());
    program->connection.WriteRadioState(nullptr);
    ASSERT_TRUE(program->shell.controllerConnected);
    dialogs.ClearCalls();
    ClearLog();
  }
};

TEST_F(ControllerRemoval, ByStateGroup) {
  struct Case {
    AppState state;
    bool unsaved;
    AppState stateAfter;
    bool warned;
  };
  const Case cases[] = {
      {STATE_WAITING, true, STATE_WAITING, false},
      {STATE_CONTROLLER_TWEEN_IN, false, STATE_CONTROLLER_TWEEN_OUT, false},
      {STATE_WORKING, false, STATE_CONTROLLER_TWEEN_OUT, false},
      {STATE_WORKING, true, STATE_CONTROLLER_TWEEN_OUT, true},
      {STATE_EDITING_APP, true, STATE_CONTROLLER_TWEEN_OUT, true},
      {STATE_FLASH_WRITE_WAIT, false, STATE_CONTROLLER_TWEEN_OUT, false},
      {STATE_FIRMWARE_INITIALISE, true, STATE_FIRMWARE_INITIALISE, false},
      {STATE_FIRMWARE_UPDATE, true, STATE_FIRMWARE_UPDATE, false},
      {STATE_UPDATE_ERROR, true, STATE_UPDATE_ERROR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << StateNumber(c.state) << (c.unsaved ? " unsaved" : ""));
    Connect();
    const std::weak_ptr<HidDevice> device = program->connection.Device();
    program->shell.appState = c.state;
    program->live.unsavedChanges = c.unsaved;
    program->connection.ControllerRemoved();
    EXPECT_FALSE(program->shell.controllerConnected);
    EXPECT_EQ(program->shell.controllerFirmware, 0);
    EXPECT_EQ(program->connection.Device(), nullptr);
    EXPECT_TRUE(device.expired());  // closed and freed
    EXPECT_EQ(program->shell.appState, c.stateAfter);
    EXPECT_EQ(Logged("WARNING : CONTROLLER UPDATES LOST!"), c.warned);
    EXPECT_EQ(Boxes().size(), c.warned ? 1u : 0u);
    // The record survives a removal.
    EXPECT_EQ(program->live.record.VersionId(), RECORD_VERSION_ID);
  }
}

TEST_F(ControllerRemoval, AWorkerKeepsItsDeviceAlive) {
  Connect();
  std::shared_ptr<HidDevice> workerCopy = program->connection.Device();
  ASSERT_TRUE(setup.controller->Unplug());
  program->connection.ControllerRemoved();
  // The worker's reference still names a device; its exchanges now fail instead of
  // touching freed memory.
  ASSERT_NE(workerCopy, nullptr);
  std::uint16_t version = 0;
  EXPECT_FALSE(ReadFirmwareVersion(*workerCopy, version));
}

class ControllerNotifications : public ConnectionFixture {};

// A bus whose device changes cannot be watched.
class UnwatchableTransport final : public HidTransport {
 public:
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override { return {}; }
  std::unique_ptr<HidConnection> Open(const std::string&) override { return nullptr; }
  std::unique_ptr<DeviceChangeWatch> WatchDeviceChanges(DeviceChangeSink&) override { return nullptr; }
};

TEST_F(ControllerNotifications, RegistrationNeedsATransportThatWatches) {
  EXPECT_EQ(program->connection.RegisterControllerNotifications(program->deviceChanges), nullptr);  // no transport yet
  EXPECT_EQ(Log(), std::vector<std::string>{"Notification failure"});
  ClearLog();
  AddController();
  EXPECT_NE(program->connection.RegisterControllerNotifications(program->deviceChanges), nullptr);
  EXPECT_TRUE(Log().empty());
  program->connection.SetTransport(std::make_shared<UnwatchableTransport>());
  EXPECT_EQ(program->connection.RegisterControllerNotifications(program->deviceChanges), nullptr);
  EXPECT_EQ(Log(), std::vector<std::string>{"Notification failure"});
}

}  // namespace
}  // namespace torq
