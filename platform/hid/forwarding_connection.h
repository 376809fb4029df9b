// A connection in front of another that passes every call through, so that a decorator
// (one that watches or refuses reports) overrides only the calls it changes and can never
// drop one by forgetting to forward it.
#pragma once

#include <memory>
#include <utility>

#include "platform/hid/hid_transport.h"

namespace torq {

class ForwardingConnection : public HidConnection {
 public:
  explicit ForwardingConnection(std::unique_ptr<HidConnection> inner) : inner_(std::move(inner)) {}

  [[nodiscard]] std::uint16_t VendorId() const override { return inner_->VendorId(); }
  [[nodiscard]] std::uint16_t ProductId() const override { return inner_->ProductId(); }
  [[nodiscard]] std::string SerialNumber() const override { return inner_->SerialNumber(); }
  [[nodiscard]] std::size_t InputReportLength() const override { return inner_->InputReportLength(); }
  [[nodiscard]] std::size_t OutputReportLength() const override { return inner_->OutputReportLength(); }
  [[nodiscard]] bool WriteReport(std::span<const std::uint8_t> report, int timeoutMs) override {
    return inner_->WriteReport(report, timeoutMs);
  }
  [[nodiscard]] bool ReadReport(std::span<std::uint8_t> report, int timeoutMs) override {
    return inner_->ReadReport(report, timeoutMs);
  }
  void FlushInputQueue() override { inner_->FlushInputQueue(); }
  void SetNumInputBuffers(int count) override { inner_->SetNumInputBuffers(count); }

 private:
  std::unique_ptr<HidConnection> inner_;
};

}  // namespace torq
