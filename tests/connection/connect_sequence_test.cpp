// The connect sequence against the virtual controller: what it sends, what it loads, the
// flags it sets, and how it ends when a step fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "combos/combo_block.h"
#include "device/protocol.h"
#include "firmware/firmware_layout.h"
#include "tests/support/connection_fixture.h"

namespace torq {
namespace {

using testing::ConnectionFixture;
using testing::StampedAsWritten;
using testing::StampedDefault;

// Command codes of the requests the controller took, in order (payload byte 5).
std::vector<int> RequestCommands(const VirtualController& controller) {
  // Walks the whole trace and keeps the outgoing entries, so answers and other events drop out.
  // The size test comes before the read of report[6], so a short report is skipped instead of
  // being read past its end. The index is one above the payload byte number because a leading byte
  // stands before the payload.
  std::vector<int> commands;
  for (const TraceEntry& entry : controller.Trace())
    if (entry.direction == TraceDirection::Out && entry.report.size() > 6) commands.push_back(entry.report[6]);
  return commands;
}

// Parentheses select the count-and-value constructor, so Repeat(14, 3) gives {14, 14, 14}; braces
// would be taken as a two-element list. A negative count must not be passed, since the cast would
// turn it into a huge size.
std::vector<int> Repeat(int command, int times) { return std::vector<int>(static_cast<std::size_t>(times), command); }

// Appends the parts in the order given, which lets a test spell out short runs as plain lists and
// long ones through Repeat. An empty part adds nothing.
std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ConnectSequence : public ConnectionFixture {
 protected:
  // The assertion returns from this helper, not from the test that called it. After a failed plug
  // the test therefore runs on, and its later checks fail as well.
  void Plug() { ASSERT_TRUE(setup.controller->Plug()); }
};

TEST_F(ConnectSequence, DefaultRecordConnectsAndReportsTheArrival) {
  AddController();
  Plug();
  connection.WriteRadioState(nullptr);

  EXPECT_TRUE(status.controllerConnected);
  EXPECT_EQ(status.controllerFirmware, 0x0233);
  EXPECT_EQ(arrivals, 1);  // the window fades the controller in on it
  EXPECT_FALSE(status.firmwareOutOfDate);
  EXPECT_FALSE(status.alreadyUpgraded);
  EXPECT_FALSE(live.unsavedChanges);
  EXPECT_FALSE(live.configDirty);
  EXPECT_EQ(pauses, std::vector<int>{kVersionReadPauseMs});
  EXPECT_TRUE(Logged("Device Version = 0x0233"));
  EXPECT_TRUE(Boxes().empty());
  ASSERT_NE(connection.Device(), nullptr);
  EXPECT_TRUE(connection.Device()->isOpen);

  // The live record is the controller's, with its checksum field left at zero.
  std::vector<std::uint8_t> flash = setup.controller->ReadFlash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE);
  flash[8] = flash[9] = 0;
  EXPECT_EQ(std::memcmp(flash.data(), live.record.Bytes().data(), CONFIG_RECORD_SIZE), 0);

  // Radio state, version, 97 record chunks, 512 combo chunks, input reports on, off, the
  // marker chunk, off again.
  const std::vector<int> expected = Concat({{22, 3}, Repeat(14, 97), Repeat(14, 512), {1, 2, 14, 2}});
  EXPECT_EQ(RequestCommands(*setup.controller), expected);
  EXPECT_FALSE(setup.controller->InputReportsOn());
}

TEST_F(ConnectSequence, OpensTheGivenPath) {
  AddController();
  Plug();
  connection.WriteRadioState(setup.controller->DevicePath().c_str());
  EXPECT_TRUE(status.controllerConnected);
}

TEST_F(ConnectSequence, UnknownPathOpensNothing) {
  AddController();
  Plug();
  connection.WriteRadioState("VIRTUAL:NOSUCHDEVICE");
  EXPECT_FALSE(status.controllerConnected);
  EXPECT_EQ(connection.Device(), nullptr);
  EXPECT_TRUE(refusals.empty());  // no controller there, so nothing to explain
  EXPECT_TRUE(Logged("HidDevHandle = INVALID_HANDLE_VALUE"));
  EXPECT_TRUE(RequestCommands(*setup.controller).empty());
}

TEST_F(ConnectSequence, NoControllerIsQuiet) {
  AddController();  // on the bus list, but never plugged
  connection.WriteRadioState(nullptr);
  EXPECT_FALSE(status.controllerConnected);
  EXPECT_EQ(arrivals, 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(ConnectSequence, OldFirmwareAsksForAnUpdate) {
  ConfigurationRecord record = StampedDefault();
  record.SetFirmwareVersion(0x0232);
  record = StampedAsWritten(record);
  AddController(0x0232, &record);
  Plug();
  connection.WriteRadioState(nullptr);
  EXPECT_TRUE(status.controllerConnected);
  EXPECT_TRUE(status.firmwareOutOfDate);
  EXPECT_TRUE(Logged("Firmware 562 < 563 - update required"));
  EXPECT_TRUE(Boxes().empty());  // its own record is valid for it
}

TEST_F(ConnectSequence, NewerFirmwareIsNotOutOfDate) {
  ConfigurationRecord record = StampedDefault();
  record.SetFirmwareVersion(0x0240);
  record = StampedAsWritten(record);
  AddController(0x0240, &record);
  Plug();
  connection.WriteRadioState(nullptr);
  EXPECT_TRUE(status.controllerConnected);
  EXPECT_FALSE(status.firmwareOutOfDate);
}

TEST_F(ConnectSequence, RecordOfAnotherVersionIsReplacedByTheDefault) {
  ConfigurationRecord record = StampedDefault();
  record.SetFirmwareVersion(0x0232);
  record.slots[0].featureCode = 200;  // holds combos, but the record is not used at all
  AddController(0x0233, &record);
  std::vector<std::uint8_t> storedCombos(COMBO_BLOCK_SIZE, 0);
  storedCombos[6] = 0x01;
  storedCombos[7] = 0x07;  // id 0x0701 in entry 0
  setup.controller->ProgramFlash(COMBO_BLOCK_ADDRESS, storedCombos);
  Plug();
  connection.WriteRadioState(nullptr);

  EXPECT_EQ(Boxes(), std::vector<std::string>{"CONTROLLER DATA NOT VALID - RESETING!"});
  EXPECT_EQ(dialogs.Calls().at(0).icon, MessageIcon::Error);
  EXPECT_TRUE(Logged("firmware version 0233"));
  EXPECT_TRUE(Logged("Copy some default data for the current version\n"));
  EXPECT_EQ(std::memcmp(&live.record, &DefaultRecord(), CONFIG_RECORD_SIZE), 0);
  EXPECT_TRUE(live.configDirty);
  for (auto& dirty : live.slotDirty) EXPECT_TRUE(dirty);
  EXPECT_EQ(combos.active.count, 0);
  EXPECT_TRUE(std::all_of(combos.block.begin(), combos.block.end(), [](std::uint8_t b) { return b == 0; }));
  // Connected with the default record.
  EXPECT_TRUE(status.controllerConnected);
  EXPECT_EQ(arrivals, 1);
}

TEST_F(ConnectSequence, CombosAreKeptOnlyForAComboSlot) {
  std::vector<std::uint8_t> storedCombos(COMBO_BLOCK_SIZE, 0);
  const std::uint16_t ids[4] = {0x0701, 0, 0xFFFF, 0x0E05};
  for (int i = 0; i < 4; ++i) {
    storedCombos[static_cast<std::size_t>(i * 8 + 6)] = static_cast<std::uint8_t>(ids[i] & 0xFF);
    storedCombos[static_cast<std::size_t>(i * 8 + 7)] = static_cast<std::uint8_t>(ids[i] >> 8);
  }
  for (bool comboSlot : {true, false}) {
    SCOPED_TRACE(comboSlot ? "with a combo slot" : "without a combo slot");
    // A list left from an earlier editor confirm must neither grow nor lend its bodies
    // and texts to the ids read back.
    static const std::uint8_t staleBody[4] = {1, 2, 3, 4};
    combos.active.count = 5;
    combos.active.lengths[0] = 4;
    combos.active.bodies[0] = staleBody;
    combos.active.names[0] = "stale";
    combos.active.gameTitles[0] = "stale";
    ConfigurationRecord record = StampedDefault();
    if (comboSlot) record.slots[2].featureCode = 200;
    record = StampedAsWritten(record);
    AddController(0x0233, &record);
    setup.controller->ProgramFlash(COMBO_BLOCK_ADDRESS, storedCombos);
    Plug();
    connection.WriteRadioState(nullptr);
    ASSERT_TRUE(status.controllerConnected);
    if (comboSlot) {
      ASSERT_EQ(combos.active.count, 2);
      EXPECT_EQ(combos.active.ids[0], 0x0701u);
      EXPECT_EQ(combos.active.ids[1], 0x0E05u);
      EXPECT_EQ(std::memcmp(combos.block.data(), storedCombos.data(), COMBO_BLOCK_SIZE), 0);
      EXPECT_EQ(combos.active.lengths[0], 0u);
      EXPECT_EQ(combos.active.bodies[0], nullptr);
      EXPECT_EQ(combos.active.names[0], nullptr);
      EXPECT_EQ(combos.active.gameTitles[0], nullptr);
    } else {
      EXPECT_EQ(combos.active.count, 0);
      EXPECT_TRUE(std::all_of(combos.block.begin(), combos.block.end(), [](std::uint8_t b) { return b == 0; }));
    }
    connection.ControllerRemoved();
  }
}

TEST_F(ConnectSequence, MarkerMeansAlreadyUpgraded) {
  AddController();
  setup.controller->SetFirmwareMarker(true);
  Plug();
  connection.WriteRadioState(nullptr);
  EXPECT_TRUE(status.alreadyUpgraded);
  EXPECT_TRUE(Logged("Device already upgraded"));
}

TEST_F(ConnectSequence, FailedMarkerReadLeavesItClearWithoutALine) {
  AddController();
  setup.controller->SetFirmwareMarker(true);
  status.alreadyUpgraded = true;  // from an earlier connection
  Plug();
  setup.controller->InjectFault({FaultKind::DropAnswer, CMD_READ_MEMORY, FIRMWARE_FLASH_ADDRESS});
  connection.WriteRadioState(nullptr);
  EXPECT_TRUE(status.controllerConnected);
  EXPECT_FALSE(status.alreadyUpgraded);
  EXPECT_FALSE(Logged("Device already upgraded"));
}

TEST_F(ConnectSequence, FirmwareBusySkipsTheRecord) {
  AddController();
  status.firmwareBusy = true;
  status.appState = STATE_FIRMWARE_UPDATE;
  Plug();
  connection.WriteRadioState(nullptr);
  EXPECT_TRUE(Logged("Data mismatch - check version number"));
  EXPECT_TRUE(status.controllerConnected);
  EXPECT_EQ(status.appState, STATE_FIRMWARE_UPDATE);  // the program decides: no fade during an update
  const auto zeros = std::vector<std::uint8_t>(CONFIG_RECORD_SIZE, 0);
  EXPECT_EQ(std::memcmp(live.record.Bytes().data(), zeros.data(), CONFIG_RECORD_SIZE), 0);
  EXPECT_EQ(RequestCommands(*setup.controller), (std::vector<int>{22, 3, 1, 2, 14, 2}));
}

// One row of the failure table. The test looks for each of lines somewhere in the log, so other
// lines may appear too, but boxes must equal the full list of message boxes, and an empty list
// means none at all.
struct ConnectFault {
  const char* name;
  Fault fault;
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  bool deviceKept;  // open but not connected
};

// The test framework finds this by argument lookup, so it has to stay in the namespace of
// ConnectFault. Without it, failures would print the row as raw bytes.
void PrintTo(const ConnectFault& row, std::ostream* out) { *out << row.name; }

class ConnectSequenceFault : public ConnectSequence, public ::testing::WithParamInterface<ConnectFault> {};

TEST_P(ConnectSequenceFault, LeavesTheControllerUnconnectedUntilTheNextArrival) {
  const ConnectFault& row = GetParam();
  AddController();
  Plug();
  setup.controller->InjectFault(row.fault);
  connection.WriteRadioState(nullptr);

  EXPECT_FALSE(status.controllerConnected);
  EXPECT_EQ(status.controllerFirmware, 0);
  EXPECT_EQ(status.appState, STATE_WAITING);
  EXPECT_EQ(arrivals, 0);
  EXPECT_EQ(Boxes(), row.boxes);
  for (const std::string& line : row.lines) EXPECT_TRUE(Logged(line)) << line;
  EXPECT_EQ(connection.Device() != nullptr, row.deviceKept);
  EXPECT_FALSE(Logged("Device Version = 0x0233") && !row.deviceKept);

  // The next arrival connects.
  setup.controller->ClearFaults();
  ASSERT_TRUE(setup.controller->Unplug());
  ASSERT_TRUE(setup.controller->Plug());
  connection.WriteRadioState(setup.controller->DevicePath().c_str());
  EXPECT_TRUE(status.controllerConnected);
  connection.ControllerRemoved();
}

// Rounds the last byte's offset down to a chunk start. With 97 chunks the division gives 96, so
// this is 96 chunks past the record's address. Subtracting 1 first keeps a size that is an exact
// multiple from pointing past the end.
constexpr std::uint32_t kLastRecordChunk = CONFIG_RECORD_ADDRESS + (CONFIG_RECORD_SIZE - 1) / kChunkSize * kChunkSize;
// The shorter form relies on the block being a whole number of chunks: 512 of them, the last
// starting 511 chunks in.
constexpr std::uint32_t kLastComboChunk = COMBO_BLOCK_ADDRESS + COMBO_BLOCK_SIZE - kChunkSize;

// Rows follow the order of the sequence. Failures up to the version read close the device, while
// later ones, in the record or combo chunks, leave it open but unconnected. A lost radio state
// answer is the one failure that shows a box.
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
  connection.WriteRadioState(nullptr);
  EXPECT_FALSE(status.controllerConnected);
  EXPECT_EQ(status.appState, STATE_WAITING);
  EXPECT_EQ(arrivals, 0);
}

class ControllerRemoval : public ConnectionFixture {
 protected:
  void Connect() {
    AddController();
    ASSERT_TRUE(setup.controller->Plug());
    connection.WriteRadioState(nullptr);
    ASSERT_TRUE(status.controllerConnected);
    dialogs.ClearCalls();
    ClearLog();
  }
};

TEST_F(ControllerRemoval, AWorkerKeepsItsDeviceAlive) {
  Connect();
  std::shared_ptr<HidDevice> workerCopy = connection.Device();
  ASSERT_TRUE(setup.controller->Unplug());
  connection.ControllerRemoved();
  // The worker's reference still names a device; its exchanges now fail instead of
  // touching freed memory.
  ASSERT_NE(workerCopy, nullptr);
  std::uint16_t version = 0;
  EXPECT_FALSE(ReadFirmwareVersion(*workerCopy, version));
}

// The connection's reference goes at the removal; the device a worker took lives on.
TEST_F(ControllerRemoval, ActiveDeviceOutlivesTheConnectionsReference) {
  LinkFixture::AddController();  // erased flash: the connection brings it in with the defaults
  ASSERT_TRUE(setup.controller->Plug());
  connection.WriteRadioState(nullptr);
  const std::shared_ptr<HidDevice> device = connection.Device();
  ASSERT_NE(device, nullptr);
  std::shared_ptr<HidDevice> workerCopy = connection.Device();
  connection.ControllerRemoved();
  EXPECT_EQ(connection.Device(), nullptr);
  EXPECT_EQ(workerCopy, device);
}

class ControllerNotifications : public ConnectionFixture {};

// A bus whose device changes cannot be watched.
class UnwatchableTransport final : public HidTransport {
 public:
  // Finding and opening give empty results because the test asks this transport for nothing but a
  // watch.
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override { return {}; }
  std::unique_ptr<HidConnection> Open(const std::string&) override { return nullptr; }
  std::unique_ptr<DeviceChangeWatch> WatchDeviceChanges(DeviceChangeSink&) override { return nullptr; }
};

TEST_F(ControllerNotifications, RegistrationNeedsATransportThatWatches) {
  EXPECT_EQ(connection.RegisterControllerNotifications(notices), nullptr);  // no transport yet
  EXPECT_EQ(Log(), std::vector<std::string>{"Notification failure"});
  ClearLog();
  AddController();
  EXPECT_NE(connection.RegisterControllerNotifications(notices), nullptr);
  EXPECT_TRUE(Log().empty());
  connection.SetTransport(std::make_shared<UnwatchableTransport>());
  EXPECT_EQ(connection.RegisterControllerNotifications(notices), nullptr);
  EXPECT_EQ(Log(), std::vector<std::string>{"Notification failure"});
}

}  // namespace
}  // namespace torq
