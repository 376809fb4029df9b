// Every fault kind the virtual controller can play, at the first, the middle and the last
// request of each phase of the controller's life, run end to end through torq-demo.
//
// A clean run of the phase gives its trace; the cell's fault is aimed at one of its requests
// by command, address and count, the run is repeated with it, and the cell checks: the run
// ends by itself in time, it either ends as the clean run did or shows the failure the phase
// reports, the flash outside what the phase writes is untouched (and, when the phase ended
// cleanly, the written part is the clean run's), and a restart of the program on the flash
// the run left brings the controller back to the main screen with the live record equal to
// what the flash holds. Each cell writes one row of docs/reliability.md into the results
// folder (tools/reliability/render_fault_matrix.py turns them into the table).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "device/protocol.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "tests/support/scenario_run.h"
#include "tests/support/slot_menu_script.h"
#include "tests/support/stamped_record.h"
#include "tests/support/trace_file.h"

namespace torq {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

constexpr std::size_t kFlashSize = 1024 * 1024;
// Each run of torq-demo is killed after two minutes (a hang shows as a run that did not end
// by itself); a cell makes at most four runs, the clean one, the faulty one, the restart and
// the defaults to compare with. A firmware cell takes 8 s on a release build and about
// 170 s on the sanitizer build with every core busy.
constexpr auto kCellLimit = std::chrono::seconds(4 * 120);

enum class Phase { Connect, FullUpdate, RecordWrite, FirmwareUpdate, AlreadyUpgraded };
enum class Position { Start, Middle, End };

struct FaultKindInfo {
  const char* name;
  // Which requests the fault can be aimed at: any (answer faults, stall, unplug), only
  // checksum commands or only erases.
  std::uint8_t onlyCommand;
};

constexpr FaultKindInfo kKinds[] = {
    {"drop-answer", 0},
    {"corrupt-answer", 0},
    {"wrong-tag", 0},
    {"wrong-command", 0},
    {"stall", 0},
    {"unplug", 0},
    {"bad-crc", CMD_GENERATE_CHECKSUM},
    {"erase-fail", CMD_ERASE_MEMORY},
};

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Connect: return "connect";
    case Phase::FullUpdate: return "full update";
    case Phase::RecordWrite: return "record-only write";
    case Phase::FirmwareUpdate: return "firmware update";
    case Phase::AlreadyUpgraded: return "already upgraded";
  }
  return "";
}

const char* PositionName(Position position) {
  switch (position) {
    case Position::Start: return "start";
    case Position::Middle: return "middle";
    case Position::End: return "end";
  }
  return "";
}

const char* CommandName(std::uint8_t command) {
  switch (command) {
    case CMD_ENABLE_INPUT_REPORTS: return "enable-input-reports";
    case CMD_DISABLE_INPUT_REPORTS: return "disable-input-reports";
    case CMD_READ_FIRMWARE_VERSION: return "read-firmware-version";
    case CMD_READ_MEMORY: return "read-memory";
    case CMD_WRITE_MEMORY: return "write-memory";
    case CMD_ERASE_MEMORY: return "erase-memory";
    case CMD_SEND_RADIO_STATE: return "send-radio-state";
    case CMD_RESET_CONTROLLER: return "reset-controller";
    case CMD_GENERATE_CHECKSUM: return "generate-checksum";
    default: return "";
  }
}

bool IsMemoryCommand(std::uint8_t command) {
  return command == CMD_READ_MEMORY || command == CMD_WRITE_MEMORY || command == CMD_ERASE_MEMORY;
}

// One request of a trace, as the fault matching sees it.
struct Request {
  std::uint8_t command = 0;
  std::uint32_t address = 0;
  std::array<std::uint8_t, kChunkSize> data{};  // what a write carries
  // The fault matching looks at the command and the address only.
  bool operator==(const Request& other) const { return command == other.command && address == other.address; }
};

std::vector<Request> Requests(const std::string& tracePath) {
  std::vector<Request> requests;
  for (const testing::TracedReport& report : testing::ReadTraceFile(tracePath)) {
    if (!report.out || report.bytes.size() < 1 + kAddressByte + 4) continue;
    const std::span<const std::uint8_t> payload = std::span<const std::uint8_t>(report.bytes).subspan(1);
    Request request{payload[kCommandByte], 0, {}};
    if (IsMemoryCommand(request.command)) request.address = GetU32(payload, kAddressByte);
    if (request.command == CMD_WRITE_MEMORY && payload.size() >= kChunkDataByte + kChunkSize)
      std::copy_n(payload.begin() + kChunkDataByte, kChunkSize, request.data.begin());
    requests.push_back(request);
  }
  return requests;
}

// The flash ranges a list of requests erases or writes.
struct Range {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

std::vector<Range> WrittenRanges(const std::vector<Request>& requests) {
  std::vector<Range> ranges;
  for (const Request& request : requests) {
    if (request.command == CMD_ERASE_MEMORY)
      ranges.push_back({request.address & ~0xFFFu, (request.address & ~0xFFFu) + 0x1000});
    if (request.command == CMD_WRITE_MEMORY)
      ranges.push_back({request.address, request.address + static_cast<std::uint32_t>(kChunkSize)});
  }
  return ranges;
}

bool Written(const std::vector<Range>& ranges, std::uint32_t address) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const Range& range) { return address >= range.begin && address < range.end; });
}

struct Cell {
  Phase phase;
  int kind;  // index into kKinds
  Position position;
};

std::string CellName(const Cell& cell) {
  std::string name =
      std::string(PhaseName(cell.phase)) + "_" + kKinds[cell.kind].name + "_" + PositionName(cell.position);
  for (char& c : name) {
    if (c == ' ' || c == '-') c = '_';
  }
  return name;
}

void PrintTo(const Cell& cell, std::ostream* out) { *out << CellName(cell); }

constexpr const char* kUpdateFailedBox =
    "An error occurred when updating your controller\nplease remove your controller and restart the application\n";
constexpr const char* kRecordResetBox = "CONTROLLER DATA NOT VALID - RESETING!";
// What a failed firmware step leaves on the panel and in the log, in the order of the steps.
constexpr const char* kFirmwareStepTexts[] = {
    "Write Radio state failed", "Erasing flash failed",     "Reprogramming firmware failed", "CRC generation failed",
    "CRC check failed",         "Writing signature failed", "Software reset failed"};

class FaultMatrix : public testing::ScenarioTest, public ::testing::WithParamInterface<Cell> {
 protected:
  FaultMatrix() : ScenarioTest(testing::NoSettingsServer()) { CaptureOutput(); }

  void SetUp() override { ASSERT_TRUE(testing::WriteBytes(Path("record232.bin"), testing::StoredRecordFor(0x0232))); }

  [[nodiscard]] bool ArmedBeforePlug() const {
    const Phase phase = GetParam().phase;
    return phase == Phase::Connect || phase == Phase::FirmwareUpdate || phase == Phase::AlreadyUpgraded;
  }

  // The run of the phase with `arm` where the fault is armed and `snapshot` where the phase
  // begins (for the phases armed before the plug: right after it, before any frame).
  [[nodiscard]] std::string Script(const std::string& arm, const std::string& snapshot = "") const {
    std::ostringstream script;
    switch (GetParam().phase) {
      case Phase::Connect:
        // A lost radio state shows its box; a corrupted record read may show the reset box.
        script << arm << "answer ok\nanswer ok\ncontroller plug\n" << snapshot;
        break;
      case Phase::FullUpdate:
        // Rapid Fire dragged onto slot 3 changes its picture: the whole update.
        script << "controller plug\nwait-idle 60\nexpect-state 5\n"
               << arm << snapshot << "mouse 745 352\nframes 1\npress left\nframes 1\nmouse 600 200\nframes 1\n"
               << "mouse 499 104\nframes 1\nrelease left\nframes 1\nanswer ok\nclick 945 560\n";
        break;
      case Phase::RecordWrite:
        // "Always active" on slot 3 changes the record alone.
        script << "controller plug\nwait-idle 60\nexpect-state 5\n"
               << arm << snapshot << slotMenu_.Click(10) << "answer ok\nclick 945 560\n";
        break;
      case Phase::FirmwareUpdate:
      case Phase::AlreadyUpgraded:
        script << arm << "answer yes\nanswer ok\nanswer ok\ncontroller plug version=0x0232 record=\""
               << Path("record232.bin") << "\" marker=" << (GetParam().phase == Phase::AlreadyUpgraded ? "yes" : "no")
               << "\n"
               << snapshot;
        break;
    }
    script << "wait-idle 60\ndump-trace \"" << Path("trace.jsonl") << "\"\n";
    return script.str();
  }

  // The phase's own requests in a clean trace: for the writes, from `before` (the requests
  // before the write button) to the last chunk written; between the second radio state
  // (the first is the connect's) and the first reset for the firmware phases; the whole
  // trace for the connect.
  [[nodiscard]] std::pair<std::size_t, std::size_t> PhaseWindow(const std::vector<Request>& trace,
                                                                std::size_t before) const {
    switch (GetParam().phase) {
      case Phase::Connect: return {0, trace.size()};
      case Phase::FullUpdate:
      case Phase::RecordWrite: {
        std::size_t end = trace.size();
        while (end > before && trace[end - 1].command != CMD_WRITE_MEMORY) --end;
        return {before, end};
      }
      case Phase::FirmwareUpdate:
      case Phase::AlreadyUpgraded: {
        std::size_t radio = 0, begin = trace.size();
        for (std::size_t i = 0; i < trace.size(); ++i) {
          if (trace[i].command == CMD_SEND_RADIO_STATE && ++radio == 2) {
            begin = i;
            break;
          }
        }
        std::size_t end = begin;
        while (end < trace.size() && trace[end].command != CMD_RESET_CONTROLLER) ++end;
        return {begin, std::min(end + 1, trace.size())};
      }
    }
    return {0, 0};
  }

  // The one run of the program the cell is about, plus its flash and trace.
  struct Outcome {
    int code = -1;
    std::chrono::milliseconds took{0};
    std::string transcript;
    std::vector<std::uint8_t> flash;
    std::vector<Request> trace;
  };
  Outcome RunOnce(const std::string& script, const std::string& flashName) {
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    outcome.code = Run(script, {"--flash-out", Path(flashName)});
    outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    outcome.transcript = Transcript();
    outcome.flash = ReadBytes(Path(flashName));
    outcome.trace = Requests(Path("trace.jsonl"));
    fs::remove(Path("trace.jsonl"));
    return outcome;
  }

  // A restart on the flash the faulty run left: the controller is plugged in again and the
  // program must reach the main screen holding what the controller holds. An old
  // controller (the update did not get through) is updated again on the way.
  void ExpectRecovery(const std::string& flashName, bool updated) {
    const std::vector<std::uint8_t> flash = ReadBytes(Path(flashName));
    const bool carriesNew = flash.size() == kFlashSize && [&] {
      const auto carried = FirmwareImage();
      return std::equal(carried.begin(), carried.end(), flash.begin() + FIRMWARE_FLASH_ADDRESS);
    }();
    std::ostringstream script;
    // An old controller asks to be updated first; a record the fault left broken gives the
    // reset box.
    const bool old = updated && !carriesNew;
    script << (old ? "answer yes\nanswer ok\nanswer ok\nanswer ok\n" : "answer ok\nanswer ok\n")
           << "controller plug flash=\"" << Path(flashName) << "\"" << (old ? " version=0x0232" : "")
           << "\nwait-idle 60\nexpect-state 5\n"
           << "dump-record \"" << Path("live.bin") << "\"\ndump-flash 0x8C000 1548 \"" << Path("stored.bin") << "\"\n";
    const int code = Run(script.str());
    recovered_ = code == 0;
    ASSERT_EQ(code, 0) << "restart after the fault: " << Output() << Transcript();
    const std::vector<std::uint8_t> stored = ReadBytes(Path("stored.bin"));
    std::vector<std::uint8_t> live = ReadBytes(Path("live.bin"));
    ASSERT_EQ(stored.size(), CONFIG_RECORD_SIZE);
    ASSERT_EQ(live.size(), CONFIG_RECORD_SIZE);
    // A record read from the controller carries no checksum in the live copy; one the tool
    // wrote itself keeps the checksum it computed.
    if (live[8] == 0 && live[9] == 0) {
      live[8] = stored[8];
      live[9] = stored[9];
    }
    if (live == stored || !HasMessage(kRecordResetBox)) {
      EXPECT_EQ(live, stored);
      recoveryNote_ = "main screen, live = flash";
      return;
    }
    // The record the fault left was not valid: the tool holds its defaults, waiting to be
    // written, as it does for a controller with an empty record.
    ASSERT_EQ(Run("answer ok\ncontroller plug record=zeros\nwait-idle 60\nexpect-state 5\ndump-record \"" +
                  Path("defaults.bin") + "\"\n"),
              0);
    EXPECT_EQ(ReadBytes(Path("live.bin")), ReadBytes(Path("defaults.bin")));
    recoveryNote_ = "main screen, record reset to defaults";
  }

  void WriteResult(const std::string& target, const std::string& outcome, const std::string& flash,
                   std::chrono::milliseconds took) const {
    fs::create_directories(TORQ_FAULT_MATRIX_DIR);
    std::ofstream out(fs::path(TORQ_FAULT_MATRIX_DIR) / (CellName(GetParam()) + ".tsv"), std::ios::trunc);
    const Cell& cell = GetParam();
    out << static_cast<int>(cell.phase) << '\t' << cell.kind << '\t' << static_cast<int>(cell.position) << '\t'
        << PhaseName(cell.phase) << '\t' << kKinds[cell.kind].name << '\t' << PositionName(cell.position) << '\t'
        << target << '\t' << outcome << '\t' << flash << '\t' << (recovered_ ? recoveryNote_ : "NOT RECOVERED") << '\t'
        << took.count() << '\n';
  }

  // The slot menu's rows (slot 4's menu, as the record-only write uses it).
  const testing::SlotMenuScript slotMenu_;
  bool recovered_ = false;
  std::string recoveryNote_;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_P(FaultMatrix, EndsInTimeReportsTheFailureKeepsTheFlashAndRecovers) {
  const Cell& cell = GetParam();
  const FaultKindInfo& kind = kKinds[cell.kind];
  const auto cellStart = std::chrono::steady_clock::now();

  // The clean run: the phase's requests and what it leaves in the flash.
  const Outcome clean = RunOnce(Script("", "dump-trace \"" + Path("before.jsonl") + "\"\ndump-flash 0x0 0x100000 \"" +
                                               Path("before.flash") + "\"\n"),
                                "clean.flash");
  const std::vector<std::uint8_t> initial = ReadBytes(Path("before.flash"));
  ASSERT_EQ(initial.size(), kFlashSize);
  ASSERT_EQ(clean.code, 0) << Output();
  const std::size_t before = Requests(Path("before.jsonl")).size();
  const auto [begin, end] = PhaseWindow(clean.trace, before);
  std::vector<std::size_t> eligible;
  for (std::size_t i = begin; i < end; ++i) {
    if (kind.onlyCommand == 0 || clean.trace[i].command == kind.onlyCommand) eligible.push_back(i);
  }
  ASSERT_FALSE(eligible.empty()) << "the phase has no request for " << kind.name;
  const std::size_t chosen = cell.position == Position::Start ? eligible.front()
                             : cell.position == Position::End ? eligible.back()
                                                              : eligible[eligible.size() / 2];
  const Request target = clean.trace[chosen];
  // The fault counts matching events from where it is armed.
  const std::size_t countFrom = ArmedBeforePlug() ? 0 : before;
  const auto nth = std::count(clean.trace.begin() + static_cast<std::ptrdiff_t>(countFrom),
                              clean.trace.begin() + static_cast<std::ptrdiff_t>(chosen) + 1, target);
  std::ostringstream arm;
  arm << "controller fault " << kind.name << " command=" << CommandName(target.command);
  char address[16] = "";
  if (IsMemoryCommand(target.command)) {
    std::snprintf(address, sizeof address, "0x%05X", target.address);
    arm << " address=" << address;
  }
  arm << " at=" << nth << "\n";
  const std::string targetText =
      std::string(CommandName(target.command)) + (address[0] ? " " : "") + address + " #" + std::to_string(nth);

  // The phase writes only where the clean run wrote, and only what it wrote there (a phase
  // may write a byte more than once, as the header is first cleared and later written).
  const std::vector<Request> cleanWrites(clean.trace.begin() + static_cast<std::ptrdiff_t>(begin), clean.trace.end());
  const std::vector<Range> phaseWrites = WrittenRanges(cleanWrites);
  std::map<std::uint32_t, std::set<std::uint8_t>> writtenValues;
  for (const Request& request : cleanWrites) {
    if (request.command != CMD_WRITE_MEMORY) continue;
    for (std::size_t i = 0; i < kChunkSize; ++i)
      writtenValues[request.address + static_cast<std::uint32_t>(i)].insert(request.data[i]);
  }

  const Outcome faulty = RunOnce(Script(arm.str()), "faulty.flash");
  // No crash, no hang: the runner ends by itself (a killed or crashed run gives -1) and the
  // script's own checks hold.
  ASSERT_EQ(faulty.code, 0) << arm.str() << Output();
  ASSERT_EQ(faulty.flash.size(), kFlashSize);
  ASSERT_EQ(clean.flash.size(), kFlashSize);

  // Did the phase end as the clean run did, or report its failure as its table says?
  const std::string& log = faulty.transcript;
  std::string outcome;
  bool failed = false;
  switch (cell.phase) {
    case Phase::Connect:
      // A connect that fails leaves the waiting screen; only a lost radio state shows a box.
      failed = !Contains(log, "\"to\":5,");
      if (failed) {
        EXPECT_TRUE(Contains(log, "\"to\":0,") || !Contains(log, "\"event\":\"state\"")) << log;
        EXPECT_EQ(Contains(log, testing::JsonField("text", "WriteRadioState : FAIL")),
                  Contains(log, testing::JsonField("text", "WriteRadioState - FAIL")));
        outcome = Contains(log, "WriteRadioState : FAIL")           ? "waiting, box \"WriteRadioState : FAIL\""
                  : Contains(log, "ERROR Reading firmware version") ? "waiting, \"ERROR Reading firmware version\""
                                                                    : "waiting, not connected";
      }
      break;
    case Phase::FullUpdate:
    case Phase::RecordWrite:
      failed = Contains(log, testing::JsonField("text", kUpdateFailedBox));
      if (failed) {
        EXPECT_TRUE(Contains(log, "\"event\":\"exit\"")) << "a failed write ends the program";
        outcome = "error box, program ends";
      } else {
        EXPECT_TRUE(Contains(log, "\"from\":13,\"to\":5,") || Contains(log, "\"to\":5,")) << log;
      }
      break;
    case Phase::FirmwareUpdate:
      failed = !Contains(log, testing::JsonField("text", "Reset complete"));
      if (failed) {
        const auto step =
            std::find_if(std::begin(kFirmwareStepTexts), std::end(kFirmwareStepTexts),
                         [&](const char* text) { return Contains(log, testing::JsonField("text", text)); });
        ASSERT_NE(step, std::end(kFirmwareStepTexts)) << "a failed update names its step: " << log;
        EXPECT_FALSE(Contains(log, "\"from\":15,\"to\":16,")) << "a failed update stays in its state";
        outcome = std::string("stays updating, \"") + *step + "\"";
      }
      break;
    case Phase::AlreadyUpgraded:
      failed = !Contains(log, "Auto update activated");
      if (failed) {
        EXPECT_TRUE(Contains(log, "\"to\":17,")) << "the error panel: " << log;
        outcome = "error panel (state 17)";
      }
      break;
  }
  if (!failed) outcome = "as without the fault";

  // Nothing outside what the phase writes changed. Inside, each byte holds what it held
  // before the phase, what the clean run left, the erased value or a value the phase wrote
  // on its way: a fault may cut a write short but never leaves other bytes. A phase that ended as without the fault
  // left what the clean run left.
  std::size_t changedOutside = 0, notWritten = 0, stray = 0;
  for (std::uint32_t a = 0; a < kFlashSize; ++a) {
    const std::uint8_t now = faulty.flash[a];
    if (!Written(phaseWrites, a)) {
      changedOutside += now != clean.flash[a];
      continue;
    }
    notWritten += now != clean.flash[a];
    if (now == clean.flash[a] || now == initial[a] || now == 0xFF) continue;
    const auto values = writtenValues.find(a);
    stray += values == writtenValues.end() || values->second.count(now) == 0;
  }
  EXPECT_EQ(changedOutside, 0u) << "bytes changed outside the phase's writes";
  EXPECT_EQ(stray, 0u) << "bytes that are neither the old, the new nor erased";
  if (!failed) {
    EXPECT_EQ(notWritten, 0u) << "the phase reported no failure, yet its writes differ";
  }
  const auto RegionIs = [&](const std::vector<std::uint8_t>& flash, std::uint32_t at, std::size_t size) {
    return std::equal(faulty.flash.begin() + at, faulty.flash.begin() + at + static_cast<std::ptrdiff_t>(size),
                      flash.begin() + at);
  };
  const auto Describe = [&](std::uint32_t at, std::size_t size) -> std::string {
    const bool phaseChangesIt = !std::equal(
        initial.begin() + at, initial.begin() + at + static_cast<std::ptrdiff_t>(size), clean.flash.begin() + at);
    if (!phaseChangesIt) return RegionIs(initial, at, size) ? "unchanged" : "lost";
    if (RegionIs(clean.flash, at, size)) return "new";
    if (RegionIs(initial, at, size)) return "old";
    return "lost";
  };
  std::string flashText = "record " + Describe(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE);
  if (cell.phase == Phase::FirmwareUpdate || cell.phase == Phase::AlreadyUpgraded) {
    flashText += ", application " + Describe(FIRMWARE_FLASH_ADDRESS, FIRMWARE_AREA_SIZE);
  } else if (notWritten != 0) {
    flashText += ", " + std::to_string(notWritten) + " bytes not written";
  }

  ExpectRecovery("faulty.flash", cell.phase == Phase::FirmwareUpdate || cell.phase == Phase::AlreadyUpgraded);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cellStart);
  EXPECT_LT(took, kCellLimit);
  WriteResult(targetText, outcome, flashText, took);
}

std::vector<Cell> AllCells() {
  std::vector<Cell> cells;
  for (Phase phase :
       {Phase::Connect, Phase::FullUpdate, Phase::RecordWrite, Phase::FirmwareUpdate, Phase::AlreadyUpgraded}) {
    for (int kind = 0; kind < static_cast<int>(std::size(kKinds)); ++kind) {
      // Checksums are asked for only by the firmware update; nothing is erased while
      // connecting or dropping the header.
      const std::uint8_t only = kKinds[kind].onlyCommand;
      if (only == CMD_GENERATE_CHECKSUM && phase != Phase::FirmwareUpdate) continue;
      if (only == CMD_ERASE_MEMORY && (phase == Phase::Connect || phase == Phase::AlreadyUpgraded)) continue;
      for (Position position : {Position::Start, Position::Middle, Position::End})
        cells.push_back({phase, kind, position});
    }
  }
  return cells;
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(AllCells()),
                         [](const ::testing::TestParamInfo<Cell>& row) { return CellName(row.param); });

}  // namespace
}  // namespace torq
