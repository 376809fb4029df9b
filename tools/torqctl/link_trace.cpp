/*
 * Passes HID traffic through unchanged while handing a text line for each report to a sink. Open
 * logs the path and wraps the inner connection; the wrapper then formats reports in both
 * directions with ReportLine, ">" for sent and "<" for received. The transport and its connections
 * share one sink, which runs on the thread that does the reading or writing.
 */
#include "tools/torqctl/link_trace.h"

#include <utility>

#include "platform/hid/forwarding_connection.h"
#include "tools/torqctl/record_fields.h"

namespace torq::torqctl {
namespace {

// Trailing zero bytes are padding of the fixed report size; the line says how many.
std::string ReportLine(const char* direction, std::span<const std::uint8_t> report) {
  // Only the zeros at the end are dropped: 01 00 05 00 00 becomes three bytes and "(+2 zero
  // bytes)". A report of zeros alone leaves no bytes, just the count.
  std::size_t used = report.size();
  while (used > 0 && report[used - 1] == 0) --used;
  std::string line = std::string(direction) + " " + HexBytes(report.data(), used);
  if (used < report.size()) line += " (+" + std::to_string(report.size() - used) + " zero bytes)";
  return line;
}

class TracingConnection final : public ForwardingConnection {
 public:
  TracingConnection(std::unique_ptr<HidConnection> inner, std::shared_ptr<LinkTraceSink> sink)
      : ForwardingConnection(std::move(inner)), sink_(std::move(sink)) {}

  bool WriteReport(std::span<const std::uint8_t> report, int timeoutMs) override {
    (*sink_)(ReportLine(">", report));
    // The line above is already out, so a report whose sending fails still shows in the trace.
    return ForwardingConnection::WriteReport(report, timeoutMs);
  }
  bool ReadReport(std::span<std::uint8_t> report, int timeoutMs) override {
    // The read has to come first, since it fills the buffer that the line is made from.
    const bool read = ForwardingConnection::ReadReport(report, timeoutMs);
    (*sink_)(read ? ReportLine("<", report) : std::string("< (no answer)"));
    return read;
  }

 private:
  // Shared ownership keeps the sink alive should a connection outlast its transport.
  std::shared_ptr<LinkTraceSink> sink_;
};

}  // namespace

TracingTransport::TracingTransport(std::shared_ptr<HidTransport> inner, LinkTraceSink sink)
    : inner_(std::move(inner)), sink_(std::make_shared<LinkTraceSink>(std::move(sink))) {}

std::vector<HidDeviceInfo> TracingTransport::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
  return inner_->Enumerate(vendorId, productId);
}

std::unique_ptr<HidConnection> TracingTransport::Open(const std::string& path) {
  std::unique_ptr<HidConnection> connection = inner_->Open(path);
  // A failed open leaves no line in the trace and no wrapper around null.
  if (!connection) return nullptr;
  (*sink_)("opened " + path);
  return std::make_unique<TracingConnection>(std::move(connection), sink_);
}

DeviceOpenDiagnosis TracingTransport::DiagnoseOpen(const std::string& path) { return inner_->DiagnoseOpen(path); }

std::unique_ptr<DeviceChangeWatch> TracingTransport::WatchDeviceChanges(DeviceChangeSink& sink) {
  return inner_->WatchDeviceChanges(sink);
}
std::uint64_t TracingTransport::NowMs() { return inner_->NowMs(); }
void TracingTransport::SleepMs(int ms) { inner_->SleepMs(ms); }

}  // namespace torq::torqctl
