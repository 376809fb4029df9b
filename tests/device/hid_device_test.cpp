// Finding, opening and single reports.
#include <array>

#include "tests/device/device_fixture.h"

namespace torq::testing {
namespace {

using HidDeviceTest = DeviceTest;

TEST_F(HidDeviceTest, NoControllerOpensNothingAndLogsNothing) {
  HidDevice none;
  EXPECT_FALSE(OpenController(none));  // no transport at all

  // Here the bus holds a controller that is not plugged in, so the search itself has to come back
  // empty. The open above fails earlier, on a device that has no transport.
  setup = CreateVirtualController({}, LinkMode::Instant, /*plug=*/false);
  HidDevice device{Link()};
  EXPECT_FALSE(OpenController(device));
  EXPECT_FALSE(device.isOpen);
  EXPECT_EQ(device.HidDevHandle, nullptr);
  EXPECT_TRUE(Log().empty());
}

TEST_F(HidDeviceTest, AnotherProductOfTheVendorIsSkipped) {
  auto transport = std::make_shared<VirtualHidTransport>();
  VirtualControllerOptions foreign;
  foreign.productId = 0x0273;
  auto other = transport->AddController(foreign);
  other->Plug();

  HidDevice device{Link()};
  // Swapped after construction, so the device searches the local bus while the rest of its link,
  // the log included, stays the fixture's.
  device.link.transport = transport;
  EXPECT_FALSE(OpenController(device));
  EXPECT_FALSE(OpenControllerPath(device, other->DevicePath()));
  EXPECT_EQ(device.HidDevHandle, nullptr);
  EXPECT_TRUE(Log().empty());  // only an unopenable path is logged

  // The foreign controller stays plugged in and the same device object is tried again: the search
  // must pass over the first, and the failed opens must leave nothing that blocks a later one.
  auto controller = transport->AddController();
  controller->Plug();
  ASSERT_TRUE(OpenController(device));
  EXPECT_EQ(device.path, controller->DevicePath());
  EXPECT_TRUE(device.isOpen);
}

TEST_F(HidDeviceTest, PathThatCannotBeOpenedIsLogged) {
  Install();
  HidDevice device{Link()};
  EXPECT_FALSE(OpenControllerPath(device, "virtual:hidraw9"));
  EXPECT_EQ(Count("HidDevHandle = INVALID_HANDLE_VALUE"), 1);
  EXPECT_EQ(device.HidDevHandle, nullptr);
}

TEST_F(HidDeviceTest, ArrivalPathOpensWhateverItsCase) {
  auto controller = Install();
  std::string upper = controller->DevicePath();
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  HidDevice device{Link()};
  ASSERT_TRUE(OpenControllerPath(device, upper));
  // 33 is the report id byte plus the 32 payload bytes.
  EXPECT_EQ(device.caps.InputReportByteLength, 33u);
  EXPECT_EQ(device.caps.OutputReportByteLength, 33u);
  EXPECT_FALSE(device.inputReportsOn);
}

TEST_F(HidDeviceTest, ReportLengthsOutsideOneWholePayloadAndSixtyFourBytesAreRefused) {
  struct Case {
    std::size_t input, output;
    bool opens;
  };
  // The lengths count the report id: 32 leaves 31 bytes for a 32-byte payload, 65 is one past the
  // upper limit, and 64 on both sides still opens. Each bad length is paired with a good 33, so
  // one bad side is enough to refuse.
  for (const Case c : {Case{32, 33, false}, Case{33, 65, false}, Case{65, 33, false}, Case{64, 64, true}}) {
    VirtualControllerOptions options;
    options.inputReportLength = c.input;
    options.outputReportLength = c.output;
    Install(options);
    HidDevice device{Link()};
    EXPECT_EQ(OpenController(device), c.opens) << c.input << " / " << c.output;
  }
}

TEST_F(HidDeviceTest, EveryOperationFailsWhenNotOpen) {
  Install();
  HidDevice device{Link()};
  std::array<std::uint8_t, 64> buffer{};
  // Filled with a non-zero value, so the zeros expected below show that a failed read clears the
  // buffer itself.
  buffer.fill(0xAA);
  EXPECT_FALSE(ReadReport(device, buffer));
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 64>{}));
  EXPECT_FALSE(WriteReport(device, MakePayload(CMD_SEND_RADIO_STATE)));
  std::array<std::uint8_t, 33> request{}, answer{};
  EXPECT_FALSE(ExchangeReports(device, answer, request, 1, false));
  EXPECT_FALSE(WaitAllExchanges(device, 2));
  // A controller is plugged in throughout, so the empty trace shows that the calls failed before
  // anything reached it.
  EXPECT_TRUE(setup.controller->Trace().empty());
}

TEST_F(HidDeviceTest, WriteReportSendsReportIdPayloadAndZeros) {
  VirtualControllerOptions options;
  options.outputReportLength = 64;
  InstallAndOpen(options);
  Payload payload = MakePayload(CMD_SEND_RADIO_STATE);
  // Marks the last payload byte. It has to arrive at index 32, because the id takes index 0; the
  // padding then runs from 33 to 63.
  payload[31] = 0x5C;
  ASSERT_TRUE(WriteReport(*device_, payload));

  const std::vector<TraceEntry> sent = Requests();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].report.size(), 64u);
  EXPECT_EQ(sent[0].report[0], 0);
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), sent[0].report.begin() + 1));
  EXPECT_TRUE(std::all_of(sent[0].report.begin() + 33, sent[0].report.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(HidDeviceTest, ReadReportDeliversThePayloadOrTimesOutCleared) {
  InstallAndOpen();
  std::array<std::uint8_t, 64> buffer{};
  buffer.fill(0xAA);
  const std::uint64_t before = setup.transport->NowMs();
  EXPECT_FALSE(ReadReport(*device_, buffer));
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 64>{}));
  // With no report waiting, the read uses its full 500 ms, measured on the transport's clock.
  EXPECT_EQ(setup.transport->NowMs() - before, 500u);

  ASSERT_TRUE(WriteReport(*device_, MakePayload(CMD_SEND_RADIO_STATE)));
  buffer.fill(0xAA);
  ASSERT_TRUE(ReadReport(*device_, buffer));
  EXPECT_TRUE(CheckResponse(device_->link, std::span(buffer).first(32), CMD_SEND_RADIO_STATE));
  // The read drops the report id: the payload fills bytes 0 to 31, and the rest of the larger
  // buffer goes from 0xAA to zero.
  EXPECT_TRUE(std::all_of(buffer.begin() + 32, buffer.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(HidDeviceTest, RemovalFailsTheOpenDeviceAtOnce) {
  InstallAndOpen();
  ASSERT_TRUE(setup.controller->Unplug());
  const std::uint64_t before = setup.transport->NowMs();
  EXPECT_FALSE(WriteReport(*device_, MakePayload(CMD_SEND_RADIO_STATE)));
  std::array<std::uint8_t, 64> buffer{};
  EXPECT_FALSE(ReadReport(*device_, buffer));
  // The clock has not moved, so the read failed without using its 500 ms timeout.
  EXPECT_EQ(setup.transport->NowMs(), before);

  // Coming back is a new appearance: the old handle stays dead, a new open works.
  ASSERT_TRUE(setup.controller->Plug());
  EXPECT_FALSE(WriteReport(*device_, MakePayload(CMD_SEND_RADIO_STATE)));
  HidDevice again{Link()};
  EXPECT_TRUE(OpenController(again));
}

TEST_F(HidDeviceTest, PlugAndUnplugReachTheWatchingSinkInOrder) {
  auto controller = Install();
  controller->Unplug();
  const std::string path = controller->DevicePath();
  EXPECT_EQ(notices.TakeAll(),
            (std::vector<DeviceChange>{{DeviceChange::Kind::Arrival, path}, {DeviceChange::Kind::Removal, path}}));
}

TEST_F(HidDeviceTest, NoticesStopWithTheirWatch) {
  auto controller = Install();
  const std::string path = controller->DevicePath();
  EXPECT_EQ(notices.TakeAll(), (std::vector<DeviceChange>{{DeviceChange::Kind::Arrival, path}}));

  // Ends the watch. The unplug and plug that follow leave the controller plugged in again, so the
  // last unplug of this test is a real change.
  deviceChanges.reset();
  controller->Unplug();
  controller->Plug();
  EXPECT_TRUE(notices.TakeAll().empty());

  // A newer watch is not ended by an older one going away.
  auto older = setup.transport->WatchDeviceChanges(notices);
  // Registered while the older watch still runs on the same queue; dropping the older one must
  // then leave exactly one removal to be posted.
  deviceChanges = setup.transport->WatchDeviceChanges(notices);
  older.reset();
  controller->Unplug();
  EXPECT_EQ(notices.TakeAll(), (std::vector<DeviceChange>{{DeviceChange::Kind::Removal, path}}));
}

}  // namespace
}  // namespace torq::testing
