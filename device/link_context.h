// What the controller link needs from the program it runs in: where its log lines go, which
// progress value its transfers move, and the transport it finds and opens controllers on.
//
// The program builds one context and copies it into every HidDevice it creates, so the
// link never reaches for program state of its own. Every member may be left empty: a
// context without a log sink logs nothing, one without a progress value shows none, and
// one without a transport finds no controller.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/hid/hid_transport.h"
#include "platform/log/log_sink.h"

namespace torq {

struct LinkContext {
  // Written from whichever thread runs the link; outlives every device the context is in.
  LogSink* log = nullptr;
  std::atomic<int>* progressPercent = nullptr;
  std::shared_ptr<HidTransport> transport;

  void Log(const char* format, ...) const __attribute__((format(TORQ_PRINTF_FORMAT, 2, 3)));
  void ShowProgress(int percent) const;
  // Waits on the transport's clock (real time without a transport), so that the link's
  // pauses follow a virtual controller's clock in tests.
  void Sleep(int ms) const;
  [[nodiscard]] std::uint64_t NowMs() const;
};

}  // namespace torq
