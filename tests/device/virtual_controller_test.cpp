// The virtual controller's own rules: the host queue, faults, the trace format.
#include "tests/device/device_fixture.h"

namespace torq::testing {
namespace {

using VirtualControllerTest = DeviceTest;

// Fills the host queue with nobody reading, then checks through the trace which reports were kept.
// Reporting is switched off before the trace is examined, so the list no longer grows while it is
// walked.
TEST_F(VirtualControllerTest, HostQueueKeeps63ReportsAndDropsTheNewest) {
  InstallAndOpen();
  ASSERT_TRUE(EnableInputReports(*device_));
  setup.transport->SleepMs(400);  // about 100 game pad reports, nobody reading
  ASSERT_TRUE(DisableInputReports(*device_));
  const std::vector<TraceEntry> in = Answers();
  ASSERT_GT(in.size(), 63u);
  // Entries 0 to 62 must be the kept ones and entry 63 onwards flagged as dropped: a full queue
  // refuses the newcomer instead of pushing out its oldest report.
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(in[i].dropped, i >= 63) << i;
  EXPECT_EQ(setup.controller->Stats().maxHostQueueDepth, 63);

  // The kept ones are the oldest, and a flush empties the queue.
  std::array<std::uint8_t, 64> buffer{};
  EXPECT_TRUE(ReadReport(*device_, buffer));
  // Reporting is already disabled, so no fresh report refills the queue between the flush and the
  // read that must fail.
  device_->HidDevHandle->FlushInputQueue();
  EXPECT_FALSE(ReadReport(*device_, buffer));
}

TEST_F(VirtualControllerTest, DisableThenFlushLeavesNoGamePadReportBehind) {
  InstallAndOpen();
  ASSERT_TRUE(EnableInputReports(*device_));
  // At the rate noted above, about 100 reports in 400 ms, 37 ms leaves roughly nine in the queue.
  setup.transport->SleepMs(37);
  ASSERT_TRUE(DisableInputReports(*device_));
  // The flush has to follow the disable; the other way round, a report sent between the two calls
  // would still be queued when the memory read waits for its answer.
  device_->HidDevHandle->FlushInputQueue();
  std::vector<std::uint8_t> header(16);
  EXPECT_TRUE(ReadMemory(*device_, 0x20000, header));
  EXPECT_TRUE(Log().empty());
}

TEST_F(VirtualControllerTest, FaultsCountFromArmingAndFireOnce) {
  InstallAndOpen();
  std::uint16_t version = 0;
  ASSERT_TRUE(ReadFirmwareVersion(*device_, version));  // before arming: not counted
  // The 2 means the second request after this line. The version read above does not count, so of
  // the next three reads only the middle one loses its answer.
  setup.controller->InjectFault({FaultKind::DropAnswer, 2});
  EXPECT_TRUE(ReadFirmwareVersion(*device_, version));
  EXPECT_FALSE(ReadFirmwareVersion(*device_, version));
  EXPECT_TRUE(ReadFirmwareVersion(*device_, version));
}

TEST_F(VirtualControllerTest, FaultsWaitForTheCommandAndAddressesTheyMatch) {
  InstallAndOpen();
  std::uint16_t version = 0;
  std::vector<std::uint8_t> chunk(16);
  // The count of 2 advances only on reads that match both the command and the range, so the first
  // two requests below leave it untouched.
  setup.controller->InjectFault({FaultKind::DropAnswer, CMD_READ_MEMORY, AddressRange{0x1000, 0x10FF}, 2});
  EXPECT_TRUE(ReadFirmwareVersion(*device_, version));  // another command
  EXPECT_TRUE(ReadMemory(*device_, 0x2000, chunk));     // outside the range
  // Sixteen bytes from 0x10F0 end at 0x10FF, the last address of the range.
  EXPECT_TRUE(ReadMemory(*device_, 0x10F0, chunk));     // the first match
  EXPECT_FALSE(ReadMemory(*device_, 0x1000, chunk));    // the second
  EXPECT_TRUE(ReadMemory(*device_, 0x1000, chunk));     // fired once

  // One address matches only itself.
  setup.controller->InjectFault({FaultKind::DropAnswer, CMD_READ_MEMORY, 0x3000});
  EXPECT_TRUE(ReadMemory(*device_, 0x3010, chunk));
  EXPECT_FALSE(ReadMemory(*device_, 0x3000, chunk));

  // Request faults match the same way: the controller leaves at the erase of that page.
  setup.controller->InjectFault({FaultKind::Unplug, CMD_ERASE_MEMORY, 0x5000});
  // This erase ends at 0x4FFF, directly below the page the fault waits for, so it must succeed and
  // leave the controller plugged in.
  EXPECT_TRUE(EraseMemory(*device_, 0x4000, 4096));
  EXPECT_TRUE(setup.controller->IsPlugged());
  EXPECT_FALSE(EraseMemory(*device_, 0x5000, 4096));
  EXPECT_FALSE(setup.controller->IsPlugged());
}

// A stall differs from the one-shot faults: the second request fails as well, and only unplugging
// and plugging in ends it.
TEST_F(VirtualControllerTest, StallLastsUntilTheControllerIsPluggedAgain) {
  InstallAndOpen();
  setup.controller->InjectFault({FaultKind::Stall, 1});
  EXPECT_FALSE(SendRadioState(*device_));
  EXPECT_FALSE(SendRadioState(*device_));
  setup.controller->Unplug();
  setup.controller->Plug();
  // The old device belongs to the connection that was pulled, so a new one is made and opened
  // before anything is sent.
  device_ = std::make_shared<HidDevice>(Link());
  ASSERT_TRUE(OpenController(*device_));
  EXPECT_TRUE(SendRadioState(*device_));
}

TEST_F(VirtualControllerTest, EraseKeepsTheControllerBusyWithinItsLimits) {
  VirtualControllerOptions options;
  options.eraseWorstEvery = 1;  // every page takes the worst case
  InstallAndOpen(options);
  // Time is taken from the transport's clock, the one the simulated erase advances, not from the
  // machine's.
  const std::uint64_t before = setup.transport->NowMs();
  ASSERT_TRUE(EraseMemory(*device_, 0x8C000, 4096));
  EXPECT_GE(setup.transport->NowMs() - before, 400u);
  EXPECT_TRUE(Log().empty());  // 400 ms still fits the waits
}

// Names must match whole and in lower case: the empty name, the prefix "drop" and the capitals are
// all refused. The resulting kind is compared only for known names.
TEST_F(VirtualControllerTest, RunnerFaultNames) {
  struct Case {
    const char* name;
    bool known;
    FaultKind kind;
  };
  const Case cases[] = {
      {"", false, {}},
      {"drop", false, {}},
      {"DROP-ANSWER", false, {}},
      {"drop-answer", true, FaultKind::DropAnswer},
      {"corrupt-answer", true, FaultKind::CorruptAnswer},
      {"wrong-tag", true, FaultKind::WrongTag},
      {"wrong-command", true, FaultKind::WrongCommand},
      {"stall", true, FaultKind::Stall},
      {"unplug", true, FaultKind::Unplug},
      {"bad-crc", true, FaultKind::BadCrc},
      {"erase-fail", true, FaultKind::EraseFail},
  };
  for (const Case& c : cases) {
    FaultKind kind = FaultKind::Stall;
    EXPECT_EQ(ParseFaultKind(c.name, kind), c.known) << c.name;
    if (c.known) {
      EXPECT_EQ(kind, c.kind) << c.name;
    }
  }
}

TEST_F(VirtualControllerTest, TraceCarriesTimeDirectionAndTheWholeReport) {
  InstallAndOpen();
  ASSERT_TRUE(SendRadioState(*device_));
  const std::vector<TraceEntry> trace = setup.controller->Trace();
  // Exactly two entries, the request and its answer, also show that opening the controller leaves
  // nothing in the trace.
  ASSERT_EQ(trace.size(), 2u);
  std::vector<std::uint8_t> request = {0x00, 0x51, 0x55, 0x41, 0x52, 0x4e, 0x16, 0x07, 0x01};
  // The report is traced at its full 33 bytes, so the nine meaningful bytes are padded with zeros.
  request.resize(33, 0);
  EXPECT_EQ(trace[0].timeMs, 1u);
  EXPECT_EQ(trace[0].direction, TraceDirection::Out);
  EXPECT_EQ(trace[0].report, request);
  EXPECT_EQ(trace[1].timeMs, 2u);
  EXPECT_EQ(trace[1].direction, TraceDirection::In);
  EXPECT_EQ(trace[1].report, request);  // the answer echoes the request
  EXPECT_FALSE(trace[0].dropped || trace[1].dropped);
}

}  // namespace
}  // namespace torq::testing
