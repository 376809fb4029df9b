// The batch exchange: pairs in flight, the two waits, progress.
#include <atomic>
#include <vector>

#include "platform/hid/forwarding_connection.h"
#include "tests/device/device_fixture.h"

namespace torq::testing {
namespace {

using BatchExchangeTest = DeviceTest;

// count read requests for consecutive chunks from 0x8C000, as whole reports.
std::vector<std::uint8_t> ReadRequests(const HidDevice& device, int count) {
  const std::size_t length = device.caps.OutputReportByteLength;
  std::vector<std::uint8_t> requests(static_cast<std::size_t>(count) * length, 0);
  for (int i = 0; i < count; ++i) {
    std::span<std::uint8_t> payload(requests.data() + static_cast<std::size_t>(i) * length + 1, kReportPayloadSize);
    const Payload header = MakePayload(CMD_READ_MEMORY);
    std::copy(header.begin(), header.end(), payload.begin());
    PutU32(payload, kAddressByte, 0x8C000u + 16u * static_cast<std::uint32_t>(i));
  }
  return requests;
}

bool Exchange(HidDevice& device, int count, bool countProgress = false,
              std::vector<std::uint8_t>* answersOut = nullptr) {
  std::vector<std::uint8_t> requests = ReadRequests(device, count);
  std::vector<std::uint8_t> answers(static_cast<std::size_t>(count) * device.caps.InputReportByteLength, 0);
  const bool ok = ExchangeReports(device, answers, requests, count, countProgress);
  if (answersOut != nullptr) *answersOut = std::move(answers);
  return ok;
}

TEST_F(BatchExchangeTest, AnswersArriveWholeAndInOrder) {
  VirtualControllerOptions options;
  options.inputReportLength = 64;
  InstallAndOpen(options);
  setup.controller->ProgramFlash(0x8C000, Pattern(100 * 16));
  std::vector<std::uint8_t> answers;
  ASSERT_TRUE(Exchange(*device_, 100, false, &answers));
  for (std::size_t i = 0; i < 100; ++i) {
    std::span<const std::uint8_t> report(answers.data() + i * 64, 64);
    EXPECT_EQ(report[0], 0);
    EXPECT_EQ(GetU32(report.subspan(1), kAddressByte), 0x8C000u + 16u * i);
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(BatchExchangeTest, NeverMoreThan48AnswersOutstanding) {
  InstallAndOpen();
  ASSERT_TRUE(Exchange(*device_, 200));
  const VirtualControllerStats stats = setup.controller->Stats();
  // The first answer of a group is read while the 48th is still on its way.
  EXPECT_GE(stats.maxHostQueueDepth, 47);
  EXPECT_LE(stats.maxHostQueueDepth, 48);
  EXPECT_EQ(stats.droppedByHost, 0);
  EXPECT_EQ(stats.lastNumInputBuffers, kIdleInputBuffers);
}

// Which wait notices a controller that stops answering tells inside-loop waits (every 48
// pairs) from the final wait for the rest.
TEST_F(BatchExchangeTest, TheWaitThatFailsNamesItself) {
  struct Case {
    int count;
    int stallAtRequest;   // 0: never
    const char* logLine;  // nullptr: succeeds
  };
  const Case cases[] = {
      {48, 48, "EMR - Timeout"},                              // 48 pairs: one wait, inside the loop, none at the end
      {49, 49, "EMR - Timeout2"},                             // the 49th pair is waited for at the end
      {49, 48, "EMR - Timeout"},  {96, 49, "EMR - Timeout"},  // second full group
      {97, 97, "EMR - Timeout2"}, {48, 0, nullptr},          {49, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " reports, stall at " << c.stallAtRequest);
    InstallAndOpen();
    ClearLog();
    if (c.stallAtRequest > 0) setup.controller->InjectFault({FaultKind::Stall, c.stallAtRequest});
    EXPECT_EQ(Exchange(*device_, c.count), c.logLine == nullptr);
    const std::vector<std::string> lines = Log();
    if (c.logLine == nullptr) {
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{c.logLine});
    }
    EXPECT_EQ(setup.controller->Stats().lastNumInputBuffers, kIdleInputBuffers);
    // A failure inside the loop sends nothing after the failed group.
    if (c.logLine != nullptr && std::string(c.logLine) == "EMR - Timeout") {
      EXPECT_EQ(static_cast<int>(Requests().size()), (c.stallAtRequest + 47) / 48 * 48);
    }
  }
}

TEST_F(BatchExchangeTest, DroppedAnswerEndsTheBatchAfterTheWaitTimeOut) {
  InstallAndOpen();
  setup.controller->InjectFault({FaultKind::DropAnswer, 3});
  const std::uint64_t before = setup.transport->NowMs();
  EXPECT_FALSE(Exchange(*device_, 5));
  EXPECT_EQ(Log(), std::vector<std::string>{"EMR - Timeout2"});
  EXPECT_GE(setup.transport->NowMs() - before, 1000u);
}

// Sees the progress after every report: the exchange writes request j+1 after counting j.
class ProgressSamplingTransport final : public HidTransport {
 public:
  ProgressSamplingTransport(std::shared_ptr<HidTransport> inner, const std::atomic<int>& progress)
      : inner_(std::move(inner)), progress_(progress) {}
  std::vector<int> samples;

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t v, std::uint16_t p) override { return inner_->Enumerate(v, p); }
  std::unique_ptr<HidConnection> Open(const std::string& path) override {
    auto connection = inner_->Open(path);
    return connection ? std::make_unique<Sampling>(std::move(connection), samples, progress_) : nullptr;
  }
  std::uint64_t NowMs() override { return inner_->NowMs(); }
  void SleepMs(int ms) override { inner_->SleepMs(ms); }

 private:
  class Sampling final : public ForwardingConnection {
   public:
    Sampling(std::unique_ptr<HidConnection> inner, std::vector<int>& samples, const std::atomic<int>& progress)
        : ForwardingConnection(std::move(inner)), samples_(samples), progress_(progress) {}
    bool WriteReport(std::span<const std::uint8_t> report, int timeoutMs) override {
      samples_.push_back(progress_);
      return ForwardingConnection::WriteReport(report, timeoutMs);
    }

   private:
    std::vector<int>& samples_;
    const std::atomic<int>& progress_;
  };
  std::shared_ptr<HidTransport> inner_;
  const std::atomic<int>& progress_;
};

// A decorator changes only what it overrides: the controller's identity (the serial number
// the write journal keys on included), its report lengths and its reports pass through.
TEST_F(BatchExchangeTest, ForwardingConnectionPassesEverythingItDoesNotOverrideThrough) {
  VirtualControllerOptions options;
  options.serialNumber = "TQ-0042";
  auto controller = Install(options);
  const std::vector<HidDeviceInfo> found = setup.transport->Enumerate(kControllerVendorId, kControllerProductId);
  ASSERT_EQ(found.size(), 1u);
  std::unique_ptr<HidConnection> direct = setup.transport->Open(found[0].path);
  ASSERT_NE(direct, nullptr);
  ForwardingConnection forwarded(setup.transport->Open(found[0].path));
  EXPECT_EQ(forwarded.VendorId(), direct->VendorId());
  EXPECT_EQ(forwarded.ProductId(), direct->ProductId());
  EXPECT_EQ(forwarded.SerialNumber(), "TQ-0042");
  EXPECT_EQ(forwarded.InputReportLength(), direct->InputReportLength());
  EXPECT_EQ(forwarded.OutputReportLength(), direct->OutputReportLength());
  forwarded.SetNumInputBuffers(17);
  EXPECT_EQ(controller->Stats().lastNumInputBuffers, 17);
  std::vector<std::uint8_t> request(forwarded.OutputReportLength(), 0);
  request[1 + kCommandByte] = CMD_SEND_RADIO_STATE;
  EXPECT_TRUE(forwarded.WriteReport(request, 1000));
  EXPECT_EQ(controller->Stats().requests, 1);
}

TEST_F(BatchExchangeTest, BatchProgressRunsFromZeroTo98For96Reports) {
  Install();
  auto sampling = std::make_shared<ProgressSamplingTransport>(setup.transport, progressPercent);
  HidDevice device{Link()};
  device.link.transport = sampling;
  ASSERT_TRUE(OpenController(device));
  progressPercent = -1;
  ASSERT_TRUE(Exchange(device, 96, /*countProgress=*/true));

  ASSERT_EQ(sampling->samples.size(), 96u);
  EXPECT_EQ(sampling->samples[0], -1);  // nothing shown before the first report
  for (int j = 1; j < 96; ++j) EXPECT_EQ(sampling->samples[static_cast<std::size_t>(j)], (j - 1) * 100 / 96) << j;
  EXPECT_EQ(progressPercent, 98);
}

TEST_F(BatchExchangeTest, OverallProgressSpansTransfersAndStopsAt100) {
  InstallAndOpen();
  device_->overallProgress = true;
  device_->overallTotal = 10;
  ASSERT_TRUE(Exchange(*device_, 4, true));
  EXPECT_EQ(device_->overallDone, 4);
  EXPECT_EQ(progressPercent, 40);
  ASSERT_TRUE(Exchange(*device_, 8, true));
  EXPECT_EQ(device_->overallDone, 10);
  EXPECT_EQ(device_->overallPercent, 100);
  EXPECT_EQ(progressPercent, 100);

  // Transfers that do not count progress leave it alone.
  progressPercent = 7;
  ASSERT_TRUE(Exchange(*device_, 3, false));
  EXPECT_EQ(progressPercent, 7);
}

TEST_F(BatchExchangeTest, LinkTakesAboutOneFramePerReport) {
  InstallAndOpen({}, LinkMode::Instant);
  const std::uint64_t before = setup.transport->NowMs();
  ASSERT_TRUE(Exchange(*device_, 480));
  const std::uint64_t took = setup.transport->NowMs() - before;
  // One OUT frame per request; each group of 48 waits for its last answer one frame later.
  EXPECT_GE(took, 480u);
  EXPECT_LE(took, 480u + 10u * 2u);
  // No answer shares the frame of its request.
  const std::vector<TraceEntry> out = Requests();
  const std::vector<TraceEntry> in = Answers();
  ASSERT_EQ(out.size(), in.size());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_GT(in[i].timeMs, out[i].timeMs);
}

}  // namespace
}  // namespace torq::testing
