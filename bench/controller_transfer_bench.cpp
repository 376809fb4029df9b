// How close the controller transfers come to what the USB link allows.
//
// Runs on the virtual controller's real-time link model: one report per 1 ms frame in each
// direction and the flash's erase busy time. The bus floor of a transfer is
// (requests sent) x 1 ms + (time the controller spent erasing); no host can be faster.
// Each benchmark reports its wall time and floor_ratio = floor / wall time (1.0 would be a
// link that is never idle). A host that waits for every answer before sending the next
// request scores about 0.5.
//
//   cmake --build build --target controller_transfer_bench
//   ./build/bench/controller_transfer_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "controller/update_worker.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "platform/hid/hid_transport.h"
#include "sim/firmware_image_rule.h"
#include "sim/virtual_controller.h"

namespace torq {
namespace {

// A program without engine or dialogs on the real-time bus, and the controller opened with
// the program's link context.
struct Link {
  VirtualSetup setup;
  std::unique_ptr<Program> program;
  std::shared_ptr<HidDevice> device;
};

Link OpenRealTimeLink() {
  Link link;
  link.setup = CreateVirtualController({}, LinkMode::Usb, true);
  link.program = std::make_unique<Program>(nullptr, nullptr, link.setup.transport);
  link.device = std::make_shared<HidDevice>(link.program->connection.link());
  if (!OpenController(*link.device)) link.device.reset();
  return link;
}

void CloseLink(Link& link) {
  link.device.reset();
  link.program.reset();
  link.setup = {};
}

// Requests the controller took and the time it was busy erasing, from its trace. Answers
// come back in request order, so the k-th erase answer belongs to the k-th erase request;
// an erase keeps the controller busy from the moment it starts (its request's frame, or
// the end of the previous command) until the frame before its answer.
struct BusLoad {
  int requests = 0;
  std::uint64_t eraseBusyMs = 0;
  [[nodiscard]] double FloorMs() const { return static_cast<double>(requests) + static_cast<double>(eraseBusyMs); }
};

BusLoad MeasureLoad(const std::vector<TraceEntry>& trace) {
  BusLoad load;
  std::vector<std::uint64_t> eraseRequests;
  std::vector<std::uint64_t> eraseAnswers;
  for (const TraceEntry& entry : trace) {
    if (entry.report.size() < 7) continue;
    const bool erase = entry.report[6] == CMD_ERASE_MEMORY;
    if (entry.direction == TraceDirection::Out) {
      ++load.requests;
      if (erase) eraseRequests.push_back(entry.timeMs);
    } else if (erase) {
      eraseAnswers.push_back(entry.timeMs);
    }
  }
  std::uint64_t busyUntil = 0;
  for (std::size_t k = 0; k < eraseRequests.size() && k < eraseAnswers.size(); ++k) {
    const std::uint64_t start = std::max(eraseRequests[k], busyUntil);
    busyUntil = eraseAnswers[k] > 0 ? eraseAnswers[k] - 1 : 0;
    if (busyUntil > start) load.eraseBusyMs += busyUntil - start;
  }
  return load;
}

// The figures of all iterations together: the ratio is total floor over total wall time.
struct Totals {
  int iterations = 0;
  BusLoad load;
  double wallMs = 0;

  void Add(const BusLoad& one, double oneWallMs) {
    ++iterations;
    load.requests += one.requests;
    load.eraseBusyMs += one.eraseBusyMs;
    wallMs += oneWallMs;
  }

  void Report(benchmark::State& state) const {
    const double n = iterations > 0 ? iterations : 1;
    state.counters["requests"] = load.requests / n;
    state.counters["erase_busy_ms"] = static_cast<double>(load.eraseBusyMs) / n;
    state.counters["floor_ms"] = load.FloorMs() / n;
    state.counters["wall_ms"] = wallMs / n;
    state.counters["floor_ratio"] = wallMs > 0 ? load.FloorMs() / wallMs : 0.0;
  }
};

// Times one transfer on a fresh trace and adds its bus load to totals. Called with the
// timing paused (after the caller's set-up); only the transfer itself is timed.
template <typename Transfer>
void MeasureTransfer(benchmark::State& state, Link& link, Totals& totals, const char* failure, Transfer transfer) {
  link.setup.controller->ClearTrace();
  state.ResumeTiming();
  const std::uint64_t start = link.setup.transport->NowMs();
  if (!transfer()) state.SkipWithError(failure);
  const double wallMs = static_cast<double>(link.setup.transport->NowMs() - start);
  state.PauseTiming();
  totals.Add(MeasureLoad(link.setup.controller->Trace()), wallMs);
  state.ResumeTiming();
}

// The firmware body: 4095 chunks after the application area has been erased.
void BM_FirmwareBodyWrite(benchmark::State& state) {
  Link link = OpenRealTimeLink();
  if (!link.device) {
    state.SkipWithError("no virtual controller");
    return;
  }
  const auto image = FirmwareImage();
  const std::span<const std::uint8_t> body(image.data() + FIRMWARE_HEADER_SIZE, FIRMWARE_BODY_LENGTH);
  Totals totals;
  for (auto _ : state) {
    state.PauseTiming();
    if (!EraseMemory(*link.device, FIRMWARE_FLASH_ADDRESS, FIRMWARE_AREA_SIZE)) state.SkipWithError("erase failed");
    MeasureTransfer(state, link, totals, "write failed",
                    [&] { return WriteMemory(*link.device, FIRMWARE_BODY_ADDRESS, body, true); });
  }
  totals.Report(state);
  CloseLink(link);
}
BENCHMARK(BM_FirmwareBodyWrite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bodies for 18 combo sequences that together fit the combo block.
std::vector<std::vector<std::uint8_t>>& ComboBodies() {
  static std::vector<std::vector<std::uint8_t>> bodies = [] {
    std::vector<std::vector<std::uint8_t>> made;
    for (int i = 0; i < MAX_ACTIVE_COMBOS; ++i) {
      const int steps = 100 + i;
      std::vector<std::uint8_t> body(6 + 3 * static_cast<std::size_t>(steps), 0);
      body[0] = static_cast<std::uint8_t>(steps);
      body[4] = 0xFF;
      body[5] = 0xF7;
      for (int s = 0; s < steps; ++s) body[6 + 3 * s] = static_cast<std::uint8_t>(1 + s % 9);
      made.push_back(std::move(body));
    }
    return made;
  }();
  return bodies;
}

// The largest update the tool makes: four marked slots (Combo Sequences, Sniper Mode and
// Rapid Fire with their banners, Custom Image without one), the combo block, 18 combo
// images and the custom picture, after the record. The worker's closing pause is not part
// of the transfer and is left out.
void BM_FullUpdate(benchmark::State& state) {
  Link link = OpenRealTimeLink();
  if (!link.device) {
    state.SkipWithError("no virtual controller");
    return;
  }
  static const char* kNames[MAX_ACTIVE_COMBOS] = {};
  static std::string names[MAX_ACTIVE_COMBOS];
  Totals totals;
  for (auto _ : state) {
    state.PauseTiming();
    Program& program = *link.program;
    program.live.record = DefaultRecord();
    const int features[4] = {FEATURE_COMBO_SEQUENCES, FEATURE_SNIPER_MODE, FEATURE_RAPID_FIRE, FEATURE_CUSTOM_IMAGE};
    LiveConfiguration& live = program.live;
    for (int slot = 0; slot < 4; ++slot) {
      live.record.slots[slot].featureCode = static_cast<std::uint8_t>(FEATURE_CODE_BASE + features[slot]);
      live.slotDirty[slot] = true;
    }
    live.configDirty = true;
    ActiveCombos& active = program.combos.active;
    for (int i = 0; i < MAX_ACTIVE_COMBOS; ++i) {
      names[i] = "Sequence " + std::to_string(i + 1);
      kNames[i] = names[i].c_str();
      active.ids[i] = static_cast<std::uint32_t>(0x0100 + i);
      active.lengths[i] = static_cast<std::uint32_t>(ComboBodies()[i].size());
      active.bodies[i] = ComboBodies()[i].data();
      active.names[i] = kNames[i];
      active.gameTitles[i] = "Benchmark Game";
    }
    active.count = MAX_ACTIVE_COMBOS;
    program.updater.BeginUploadProgress(*link.device);
    UpdateRun run;
    run.device = link.device;
    MeasureTransfer(state, link, totals, "update failed", [&] {
      return WriteConfiguration(*link.device, live.record) && program.updater.UploadFeatureData(run);
    });
    state.counters["data_reports"] = link.device->overallDone.load();
  }
  totals.Report(state);
  CloseLink(link);
}
BENCHMARK(BM_FullUpdate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The configuration record as the connection reads it: 97 chunks.
void BM_RecordRead(benchmark::State& state) {
  Link link = OpenRealTimeLink();
  if (!link.device) {
    state.SkipWithError("no virtual controller");
    return;
  }
  std::vector<std::uint8_t> record(CONFIG_RECORD_SIZE);
  Totals totals;
  for (auto _ : state) {
    state.PauseTiming();
    MeasureTransfer(state, link, totals, "read failed",
                    [&] { return ReadMemory(*link.device, CONFIG_RECORD_ADDRESS, record); });
  }
  totals.Report(state);
  CloseLink(link);
}
BENCHMARK(BM_RecordRead)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace torq

BENCHMARK_MAIN();
