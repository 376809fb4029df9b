// The command protocol against the virtual controller.
#include <array>
#include <cstring>

#include "device/crc32.h"
#include "tests/device/device_fixture.h"

namespace torq::testing {
namespace {

using CommandProtocolTest = DeviceTest;

TEST_F(CommandProtocolTest, ChunkAndPageCounts) {
  // A chunk is 16 bytes and a started chunk counts whole: 1548 / 16 = 96.75 gives 97, while 65520
  // / 16 is exactly 4095.
  EXPECT_EQ(ChunkCount(0), 0);
  EXPECT_EQ(ChunkCount(4), 1);
  EXPECT_EQ(ChunkCount(16), 1);
  EXPECT_EQ(ChunkCount(1548), 97);
  EXPECT_EQ(ChunkCount(65520), 4095);

  struct Case {
    std::uint32_t address, length;
    int pages;
  };
  // Pages are counted by the 4096-byte blocks a range touches, not by its length. 0x8CFF8 + 16
  // ends at 0x8D008 and so touches two pages. From 0x8C001, 4095 bytes end exactly at 0x8D000 and
  // stay in one page, and one byte more reaches the second.
  for (const Case c : {Case{0x20000, 0x20000, 32}, Case{0x8C000, 4096, 1}, Case{0x8CFF8, 16, 2}, Case{0x8C000, 0, 0},
                       Case{0x8C001, 4095, 1}, Case{0x8C001, 4096, 2}}) {
    EXPECT_EQ(ErasePageCount(c.address, c.length), c.pages) << std::hex << c.address << " + " << c.length;
  }
}

TEST_F(CommandProtocolTest, ReadingTheRecordTakes97ReportsAndTheLastGives12Bytes) {
  InstallAndOpen();
  // Four bytes beyond the record are stored because 97 chunks cover 1552 bytes. In flash they are
  // 45 to 48, so copying the last chunk whole would visibly overwrite the 0xEE guard bytes.
  const std::vector<std::uint8_t> stored = Pattern(1548 + 4, 3);
  setup.controller->ProgramFlash(0x8C000, stored);

  std::vector<std::uint8_t> record(1548 + 8, 0xEE);  // 8 guard bytes after the record
  // The span's size sets the length of the read: 96 full chunks give 1536 bytes and the last one
  // only the remaining 12.
  ASSERT_TRUE(ReadMemory(*device_, 0x8C000, std::span(record).first(1548)));
  EXPECT_TRUE(std::equal(record.begin(), record.begin() + 1548, stored.begin()));
  EXPECT_TRUE(std::all_of(record.begin() + 1548, record.end(), [](std::uint8_t b) { return b == 0xEE; }));

  const std::vector<TraceEntry> requests = Requests();
  ASSERT_EQ(requests.size(), 97u);
  EXPECT_EQ(Answers().size(), 97u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(PayloadByte(requests[i], kCommandByte), CMD_READ_MEMORY);
    // Every request asks for the next 16 bytes, the short last one included: request 96 reads from
    // 0x8C600.
    EXPECT_EQ(PayloadAddress(requests[i]), 0x8C000u + 16u * i);
  }
}

// The write fill: data from byte 16, 0xFF up to byte 23, zero after.
TEST_F(CommandProtocolTest, LastWriteChunkCarriesItsBytesThenFillThenZeros) {
  struct Case {
    std::size_t length;
    std::size_t reports;
    std::size_t lastDataBytes;
  };
  // 1548 bytes leave 12 for the last chunk, in payload bytes 16 to 27; that is already past the
  // fill, so only zeros follow. 4 bytes take 16 to 19, then 0xFF fills 20 to 23 and zeros 24 to
  // 31. 32 bytes fill the second chunk completely.
  for (const Case c : {Case{1548, 97, 12}, Case{4, 1, 4}, Case{32, 2, 16}}) {
    SCOPED_TRACE(c.length);
    InstallAndOpen();
    const std::vector<std::uint8_t> data = Pattern(c.length, 1);
    ASSERT_TRUE(WriteMemory(*device_, 0x8C000, data, false));
    const std::vector<TraceEntry> requests = Requests();
    ASSERT_EQ(requests.size(), c.reports);
    const TraceEntry& last = requests.back();
    EXPECT_EQ(PayloadByte(last, kCommandByte), CMD_WRITE_MEMORY);
    EXPECT_EQ(PayloadAddress(last), 0x8C000u + 16u * (c.reports - 1));
    for (std::size_t i = 0; i < 16; ++i) {
      // The data test has to come first, since data may run beyond kWriteFillEnd and takes
      // precedence over the fill. For 1548 bytes the index runs from 1536 to 1547.
      const std::uint8_t expected = i < c.lastDataBytes                  ? data[16 * (c.reports - 1) + i]
                                    : kChunkDataByte + i < kWriteFillEnd ? std::uint8_t{0xFF}
                                                                         : std::uint8_t{0};
      EXPECT_EQ(PayloadByte(last, kChunkDataByte + i), expected) << "byte " << kChunkDataByte + i;
    }
    EXPECT_EQ(setup.controller->ReadFlash(0x8C000, c.length), data);
  }
}

TEST_F(CommandProtocolTest, FlashWritesOnlyClearBitsUntilErased) {
  InstallAndOpen();
  // A write can turn ones into zeros but not back, so the old content masks the new: 0x0F and 0xF3
  // leave 0x03. WriteMemory still reports success, because the controller answered; the result
  // says nothing about what the flash now holds.
  setup.controller->FillFlash(0x8C000, 4096, 0x0F);
  const std::vector<std::uint8_t> data(16, 0xF3);
  ASSERT_TRUE(WriteMemory(*device_, 0x8C000, data, false));
  EXPECT_EQ(setup.controller->ReadFlash(0x8C000, 16), std::vector<std::uint8_t>(16, 0x03));

  // Asking for 16 bytes erases the whole 4096-byte page, so anything else stored in that page is
  // lost too.
  ASSERT_TRUE(EraseMemory(*device_, 0x8C000, 16));
  EXPECT_EQ(setup.controller->ReadFlash(0x8C000, 4096), std::vector<std::uint8_t>(4096, 0xFF));
  ASSERT_TRUE(WriteMemory(*device_, 0x8C000, data, false));
  EXPECT_EQ(setup.controller->ReadFlash(0x8C000, 16), data);
}

TEST_F(CommandProtocolTest, EraseSendsOneRequestPerTouchedPage) {
  struct Case {
    std::uint32_t address, length;
    std::vector<std::uint32_t> pages;
  };
  const Case cases[] = {
      {0x8C000, 4096, {0x8C000}},
      {0x8CFF8, 16, {0x8C000, 0x8D000}},
      {0x8C000, 0, {}},
  };
  for (const Case& c : cases) {
    InstallAndOpen();
    // Zeros from 0x8B000 to 0x8EFFF cover the pages to be erased and their neighbours, so that an
    // erased page (0xFF) stands out from one left alone.
    setup.controller->FillFlash(0x8B000, 0x4000, 0x00);
    ASSERT_TRUE(EraseMemory(*device_, c.address, c.length));
    std::vector<std::uint32_t> sent;
    for (const TraceEntry& request : Requests()) {
      EXPECT_EQ(PayloadByte(request, kCommandByte), CMD_ERASE_MEMORY);
      sent.push_back(PayloadAddress(request));
    }
    // The requests carry page starts in rising order, whatever the offset of the address: 0x8CFF8
    // is sent as 0x8C000. A length of zero sends nothing and still succeeds.
    EXPECT_EQ(sent, c.pages);
    for (std::uint32_t page : c.pages) {
      EXPECT_EQ(setup.controller->ReadFlash(page, 4096), std::vector<std::uint8_t>(4096, 0xFF));
    }
    EXPECT_EQ(setup.controller->ReadFlash(0x8B000, 1), std::vector<std::uint8_t>{0x00});  // untouched neighbour
  }
}

TEST_F(CommandProtocolTest, ApplicationAreaEraseIs32PagesWithinTheWaits) {
  VirtualControllerOptions options;
  options.eraseWorstEvery = 0;
  InstallAndOpen(options);
  const std::uint64_t before = setup.transport->NowMs();
  ASSERT_TRUE(EraseMemory(*device_, 0x20000, 0x20000));
  EXPECT_EQ(Requests().size(), 32u);
  // The controller is busy 30 to 45 ms a page.
  const std::uint64_t took = setup.transport->NowMs() - before;
  // 0x20000 bytes are 32 pages of 4096, which gives at least 960 ms and at most 1440 ms, plus 5 ms
  // of allowance.
  EXPECT_GE(took, 32u * 30u);
  EXPECT_LE(took, 32u * 45u + 5u);
}

TEST_F(CommandProtocolTest, FirmwareVersionIsSentHighByteFirst) {
  VirtualControllerOptions options;
  // The two bytes differ, so a swapped order would show up as 0x3302.
  options.firmwareVersion = 0x0233;
  InstallAndOpen(options);
  std::uint16_t version = 0;
  ASSERT_TRUE(ReadFirmwareVersion(*device_, version));
  EXPECT_EQ(version, 0x0233);
  const std::vector<TraceEntry> answers = Answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(PayloadByte(answers[0], 6), 0x02);
  EXPECT_EQ(PayloadByte(answers[0], 7), 0x33);

  setup.controller->Unplug();
  // A value other than zero is put in first, to show that a failed call clears the output and does
  // not leave the old version standing.
  version = 0x1234;
  EXPECT_FALSE(ReadFirmwareVersion(*device_, version));
  EXPECT_EQ(version, 0);
}

TEST_F(CommandProtocolTest, RequestsCarryTheirFixedArguments) {
  InstallAndOpen();
  ASSERT_TRUE(SendRadioState(*device_));
  ASSERT_TRUE(EnableInputReports(*device_));
  // The flag on the device follows the two commands, so other code can tell from it whether the
  // controller is streaming.
  EXPECT_TRUE(device_->inputReportsOn);
  ASSERT_TRUE(DisableInputReports(*device_));
  EXPECT_FALSE(device_->inputReportsOn);
  std::uint32_t crc = 0;
  ASSERT_TRUE(GenerateChecksum(*device_, 65520, crc));

  const std::vector<TraceEntry> requests = Requests();
  ASSERT_EQ(requests.size(), 4u);
  // Drops the report id, so that the indexes below are payload positions.
  const auto payload = [&](std::size_t i) { return std::span<const std::uint8_t>(requests[i].report).subspan(1, 32); };
  // The payload opens with this five-byte tag, and the command follows directly in byte 5.
  EXPECT_EQ(std::memcmp(payload(0).data(), "QUARN", 5), 0);
  EXPECT_EQ(payload(0)[5], CMD_SEND_RADIO_STATE);
  EXPECT_EQ(payload(0)[6], 7);
  EXPECT_EQ(payload(0)[7], 1);
  EXPECT_EQ(payload(1)[5], CMD_ENABLE_INPUT_REPORTS);
  EXPECT_EQ(payload(2)[5], CMD_DISABLE_INPUT_REPORTS);
  EXPECT_EQ(payload(3)[5], CMD_GENERATE_CHECKSUM);
  // The request names its start as 0x220010, while the checksum test below puts the same 65520
  // bytes at 0x20010 in the controller's flash. The start is in bytes 8 to 11 and the length in 12
  // to 15.
  EXPECT_EQ(GetU32(payload(3), 8), 0x220010u);
  EXPECT_EQ(GetU32(payload(3), 12), 65520u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Finds where the zeros must begin. The radio request has arguments in bytes 6 and 7, the
    // checksum request ends with its length in byte 15, and the other two have nothing after the
    // command in byte 5.
    const std::size_t argumentsEnd = i == 0 ? 8 : i == 3 ? 16 : 6;
    EXPECT_TRUE(std::all_of(payload(i).begin() + static_cast<std::ptrdiff_t>(argumentsEnd), payload(i).end(),
                            [](std::uint8_t b) { return b == 0; }))
        << i;
  }
}

TEST_F(CommandProtocolTest, ControllerCrcMatchesTheToolsOwn) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(ControllerCrc32(abc), 0xCA6598D0u);
  // The second argument continues an earlier sum: the CRC of "a", carried into "bc", has to equal
  // that of "abc" in one piece. Data can therefore be summed in parts.
  EXPECT_EQ(ControllerCrc32(std::span(abc).subspan(1), ControllerCrc32(std::span(abc).first(1))), 0xCA6598D0u);

  InstallAndOpen();
  const std::vector<std::uint8_t> body = Pattern(65520, 9);
  // The body runs from 0x20010 up to 0x30000, since 65520 is 0xFFF0.
  setup.controller->ProgramFlash(0x20010, body);
  const std::uint64_t before = setup.transport->NowMs();
  std::uint32_t crc = 0;
  ASSERT_TRUE(GenerateChecksum(*device_, 65520, crc));
  EXPECT_EQ(crc, ControllerCrc32(body));
  EXPECT_GE(setup.transport->NowMs() - before, 1000u);  // the answer is read a second later

  // The answer is still well formed, so GenerateChecksum succeeds. Only a comparison with the
  // caller's own sum finds the difference.
  setup.controller->InjectFault({FaultKind::BadCrc, 1});
  ASSERT_TRUE(GenerateChecksum(*device_, 65520, crc));
  EXPECT_NE(crc, ControllerCrc32(body));
}

TEST_F(CommandProtocolTest, GamePadReportsBeforeTheAnswerAreSkippedAndLogged) {
  InstallAndOpen();
  ASSERT_TRUE(EnableInputReports(*device_));
  setup.transport->SleepMs(20);  // the controller streams its game pad state meanwhile
  std::uint16_t version = 0;
  ASSERT_TRUE(ReadFirmwareVersion(*device_, version));
  EXPECT_EQ(version, 0x0233);

  // How many reports get in first depends on timing, so the expected number is counted from the
  // trace: everything the controller sent before its version answer. The minimum of 4 keeps the
  // test from passing without a single skip.
  long skipped = 0;
  for (const TraceEntry& answer : Answers()) {
    if (PayloadByte(answer, kCommandByte) == CMD_READ_FIRMWARE_VERSION) break;
    ++skipped;
  }
  EXPECT_GE(skipped, 4);
  EXPECT_EQ(Count("CheckResponse : data lost"), skipped);
  EXPECT_EQ(Count("GetResponse : data lost"), skipped);
  // Both lines per skipped report, in that order.
  const std::vector<std::string> lines = Log();
  // Steps through the log two lines at a time; the bound i + 1 keeps the second index inside the
  // vector.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    EXPECT_EQ(lines[i], "CheckResponse : data lost");
    EXPECT_EQ(lines[i + 1], "GetResponse : data lost");
  }
}

TEST_F(CommandProtocolTest, GetResponseGivesUpAfter65UnmatchedReports) {
  InstallAndOpen();
  ASSERT_TRUE(EnableInputReports(*device_));
  // The wait has to queue at least 65 reports. With fewer, the call would end because a read timed
  // out, and the limit would not be tested.
  setup.transport->SleepMs(400);  // the host queue fills up with game pad reports
  std::array<std::uint8_t, 64> buffer{};
  // No version request was sent, so none of the queued reports can match and the call must stop by
  // its own count.
  EXPECT_FALSE(GetResponse(*device_, buffer, CMD_READ_FIRMWARE_VERSION));
  EXPECT_EQ(Count("CheckResponse : data lost"), 65);
  EXPECT_EQ(Count("GetResponse : data lost"), 65);
}

TEST_F(CommandProtocolTest, AnswerWithAnotherCommandIsSkippedTwiceLogged) {
  InstallAndOpen();
  setup.controller->InjectFault({FaultKind::WrongCommand, 1});
  std::uint16_t version = 0;
  EXPECT_FALSE(ReadFirmwareVersion(*device_, version));  // skipped, then nothing more comes
  // The exact log shows that the read that then times out adds no line of its own.
  EXPECT_EQ(Log(), (std::vector<std::string>{"CheckResponse : data lost", "GetResponse : data lost"}));
}

TEST_F(CommandProtocolTest, BadAnswerStopsTheReadWithEarlierChunksDelivered) {
  for (FaultKind kind : {FaultKind::WrongTag, FaultKind::WrongCommand}) {
    InstallAndOpen();
    // 64 bytes are four chunks and the third answer is the bad one. Chunks one and two, 32 bytes,
    // reach the destination; the fourth is not delivered either, although its own answer was not
    // tampered with.
    const std::vector<std::uint8_t> stored = Pattern(64, 5);
    setup.controller->ProgramFlash(0x75000, stored);
    setup.controller->InjectFault({kind, 3});
    ClearLog();
    std::vector<std::uint8_t> destination(64, 0xEE);
    EXPECT_FALSE(ReadMemory(*device_, 0x75000, destination));
    EXPECT_TRUE(std::equal(destination.begin(), destination.begin() + 32, stored.begin()));
    EXPECT_TRUE(std::all_of(destination.begin() + 32, destination.end(), [](std::uint8_t b) { return b == 0xEE; }));
    // There is no GetResponse line here, unlike with single requests: a batch read takes each
    // answer as belonging to its request, and does not skip a bad one to look for another.
    EXPECT_EQ(Log(), std::vector<std::string>{"CheckResponse : data lost"});
  }
}

TEST_F(CommandProtocolTest, CorruptedAnswerStillMatchesButCarriesOtherData) {
  InstallAndOpen();
  const std::vector<std::uint8_t> stored = Pattern(16, 5);
  setup.controller->ProgramFlash(0x75000, stored);
  setup.controller->InjectFault({FaultKind::CorruptAnswer, 1});
  std::vector<std::uint8_t> destination(16);
  // Success means only that the answer matched its request, not that the data is what the flash
  // holds.
  ASSERT_TRUE(ReadMemory(*device_, 0x75000, destination));
  EXPECT_NE(destination, stored);  // only the record's own checksum can catch this
}

TEST_F(CommandProtocolTest, FailedEraseLeavesThePageAndFailsTheCall) {
  InstallAndOpen();
  // 0x2000 bytes are the two pages 0x81000 and 0x82000. The fault hits the second request, so the
  // first page is already erased when the call fails: a failed erase can leave the range half
  // done.
  setup.controller->FillFlash(0x81000, 0x2000, 0x11);
  setup.controller->InjectFault({FaultKind::EraseFail, 2});
  EXPECT_FALSE(EraseMemory(*device_, 0x81000, 0x2000));
  // Two requests never fill a group of 48, so the missing answer is noticed by the final wait.
  EXPECT_EQ(Log(), std::vector<std::string>{"EMR - Timeout2"});
  EXPECT_EQ(setup.controller->ReadFlash(0x81000, 1), std::vector<std::uint8_t>{0xFF});
  EXPECT_EQ(setup.controller->ReadFlash(0x82000, 1), std::vector<std::uint8_t>{0x11});
}

TEST_F(CommandProtocolTest, ControllerLeavingTheBusMidTransferFailsIt) {
  InstallAndOpen();
  setup.controller->InjectFault({FaultKind::Unplug, 10});
  std::vector<std::uint8_t> destination(1548);
  EXPECT_FALSE(ReadMemory(*device_, 0x8C000, destination));
  EXPECT_FALSE(setup.controller->IsPlugged());
  EXPECT_EQ(Requests().size(), 10u);
  // 1548 bytes need 97 requests, two full groups and one more. The loss at the tenth falls in the
  // first group, so it is reported from inside the loop and no later request follows.
  EXPECT_EQ(Log(), std::vector<std::string>{"EMR - Timeout"});
}

// Adds the restart sequence to the device fixture. A controller that restarts leaves the bus and
// comes back as a new appearance, so device_ has to be replaced before the next command. Both
// helpers work on whichever device device_ holds at the time.
class ResetTest : public DeviceTest {
 protected:
  // Resets with the wait and opens the controller that comes back.
  void ResetAndReopen() {
    // A failed ASSERT returns only from this helper, and the calling test carries on after it.
    ASSERT_TRUE(ResetController(*device_, /*wait=*/true));
    EXPECT_EQ(setup.controller->Stats().resets, 1);
    EXPECT_TRUE(setup.controller->IsPlugged());  // back within the 3000 ms wait
    EXPECT_FALSE(SendRadioState(*device_));      // the old handle is gone
    device_ = std::make_shared<HidDevice>(Link());
    ASSERT_TRUE(OpenController(*device_));
  }
  std::uint16_t Version() {
    std::uint16_t version = 0;
    // EXPECT is used because ASSERT needs a function that returns void. If the read fails, the
    // version returned is 0.
    EXPECT_TRUE(ReadFirmwareVersion(*device_, version));
    return version;
  }
};

TEST_F(ResetTest, RequestCarriesTheGuardAndTheControllerRestarts) {
  VirtualControllerOptions options;
  // Deliberately not 0x0233: the new number after the restart shows that the version then comes
  // from the firmware rule and not from this option.
  options.firmwareVersion = 0x0232;
  InstallAndOpen(options);
  setup.controller->SetFirmwareMarker(true);
  const std::uint64_t before = setup.transport->NowMs();
  ResetAndReopen();
  EXPECT_GE(setup.transport->NowMs() - before, 3000u);
  // Opening cleared the trace, so its first entry is the reset request, even though the helper has
  // sent more since.
  const TraceEntry request = setup.controller->Trace().front();
  EXPECT_EQ(GetU16(std::span<const std::uint8_t>(request.report).subspan(1), 6), kResetControllerGuard);
  // Bytes 8 and 9 carry 3000, the same number of milliseconds that the waiting call lets pass.
  EXPECT_EQ(GetU16(std::span<const std::uint8_t>(request.report).subspan(1), 8), 3000);
  EXPECT_TRUE(setup.controller->ApplicationRuns());
  EXPECT_EQ(Version(), 0x0233);  // the default rule's application
}

TEST_F(ResetTest, WithoutAHeaderTheBootProgramAnswers) {
  VirtualControllerOptions options;
  options.bootProgramVersion = 0x0101;
  InstallAndOpen(options);
  // Without the marker the default rule finds no application, so the version read after the
  // restart is that of the boot program.
  setup.controller->SetFirmwareMarker(false);
  ResetAndReopen();
  EXPECT_FALSE(setup.controller->ApplicationRuns());
  EXPECT_EQ(Version(), 0x0101);
  std::vector<std::uint8_t> header(16);
  EXPECT_TRUE(ReadMemory(*device_, 0x20000, header));  // still answers memory commands
}

TEST_F(ResetTest, PluggedInRuleDecidesWhatRuns) {
  InstallAndOpen();
  // This rule runs the application if the byte at 0x20010 is 0x42 and takes the low version byte
  // from 0x20011. The two bytes programmed below give 0x0200 | 0x33 = 0x0233. They have to be in
  // flash before the reset.
  setup.transport->SetDefaultFirmwareRule([](std::span<const std::uint8_t> flash) {
    return FirmwareStatus{flash[0x20010] == 0x42, static_cast<std::uint16_t>(0x0200 | flash[0x20011])};
  });
  const std::uint8_t body[] = {0x42, 0x33};
  setup.controller->ProgramFlash(0x20010, body);
  ResetAndReopen();
  EXPECT_EQ(Version(), 0x0233);
}

TEST_F(ResetTest, ResetWithoutTheGuardIsIgnored) {
  InstallAndOpen();
  Payload payload = MakePayload(CMD_RESET_CONTROLLER);
  // Everything else in the request is as MakePayload built it, so the wrong guard is the only
  // reason to ignore it.
  PutU16(payload, 6, 0x1234);
  // Sending succeeds all the same; the refusal shows only in the answer that never comes.
  ASSERT_TRUE(WriteReport(*device_, payload));
  std::array<std::uint8_t, 64> buffer{};
  EXPECT_FALSE(GetResponse(*device_, buffer, CMD_RESET_CONTROLLER));
  // Waits as long as a restart takes, so that a reset carried out late would still be counted.
  setup.transport->SleepMs(3000);
  EXPECT_EQ(setup.controller->Stats().resets, 0);
  EXPECT_TRUE(SendRadioState(*device_));
}

TEST_F(ResetTest, UnplugDuringTheRestartKeepsTheControllerAway) {
  InstallAndOpen();
  // Without the wait the call returns while the controller is still restarting, which gives the
  // test time to step in.
  ASSERT_TRUE(ResetController(*device_, /*wait=*/false));
  setup.transport->SleepMs(100);
  EXPECT_FALSE(setup.controller->IsPlugged());
  // The controller is already off the bus, so this call has to cancel its return. The 5000 ms that
  // follow are well past the 3000 ms in which it would have come back.
  setup.controller->Unplug();
  setup.transport->SleepMs(5000);
  EXPECT_FALSE(setup.controller->IsPlugged());
}

}  // namespace
}  // namespace torq::testing
