/*
 * Gives scripts a virtual controller to plug, unplug and disturb, together with dumps of its
 * flash, its trace and the program's live record, and a wait for quiet. The transport and
 * controller live in the RunnerContext, so they persist from one script line to the next and plug
 * can reuse them. Options are parsed completely before the controller is changed. Waiting for
 * quiet works by comparing snapshots of the program's activity from frame to frame. The demo
 * controller is built from the same default contents that a first plug programs.
 */
#include "tools/runner/controller_commands.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/program.h"
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/hid/hid_transport.h"
#include "sim/firmware_image_rule.h"
#include "sim/flash_file.h"
#include "tools/runner/command_registry.h"
#include "tools/runner/runner_context.h"
#include "tools/runner/trace_lines.h"

namespace torq {
namespace {

using Words = std::vector<std::string>;

// Options of "controller plug": each one present only when the script gave it.
struct PlugOptions {
  std::optional<std::uint16_t> version;
  std::optional<std::vector<std::uint8_t>> record;
  std::optional<bool> marker;
  std::optional<std::vector<std::uint8_t>> combos;
  std::optional<LinkMode> link;
  std::optional<std::vector<std::uint8_t>> flash;  // the whole flash
};

// Replaces whatever bytes held. Callers check the size themselves, since an empty file reads
// successfully.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read \"" + path + "\"";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // The iterators stop in the same way at the end of the file and at a read error; bad() tells the
  // two apart.
  if (file.bad()) {
    error = "cannot read \"" + path + "\"";
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing comes before the test because buffered data may reach the disk only now. A failed open
  // or write also leaves the stream in a failed state, so the one test below covers all three
  // steps.
  file.close();
  if (!file) {
    error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

// Builds the default record as a stamped one: the factory-defaults flag is removed and a checksum
// is filled in. The other bits of the size flags are kept.
ConfigurationRecord StampedDefaultRecord() {
  ConfigurationRecord record = DefaultRecord();
  record.SetSizeFlags(static_cast<std::uint16_t>(record.SizeFlags() & ~SIZE_FLAG_FACTORY_DEFAULTS));
  record.SetClearedWord(0);
  // The checksum field is zeroed before the sum is taken, so its old value cannot influence the
  // result. This has to follow the other edits, as a change made after the stamping would leave
  // the checksum stale.
  record.SetGenCrc(0);
  record.SetGenCrc(ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT));
  return record;
}

// Handles one NAME=VALUE word and stores the result in the matching field. When a name is given
// twice, the later value replaces the earlier one.
bool ParsePlugOption(const std::string& word, PlugOptions& options, std::string& error) {
  // Splits at the first equals sign, so a value may contain more of them: record=a=b.bin reads the
  // file a=b.bin.
  const auto equals = word.find('=');
  if (equals == std::string::npos) {
    error = "option \"" + word + "\" must be NAME=VALUE";
    return false;
  }
  const std::string name = word.substr(0, equals);
  const std::string value = word.substr(equals + 1);
  if (name == "version") {
    long long version = 0;
    // rfind with position 0 is a prefix test. It is needed because ParseInteger would also take
    // decimal: without it, version=233 would pass as 0x00E9.
    if (value.rfind("0x", 0) != 0 || !ParseInteger(value, 0, 0xFFFF, version)) {
      error = "version must be 0xNNNN, not \"" + value + "\"";
      return false;
    }
    options.version = static_cast<std::uint16_t>(version);
  } else if (name == "record") {
    std::vector<std::uint8_t> bytes;
    // The words default and zeros are recognised before file names, so a file with such a name has
    // to be written with a path, as in ./default.
    if (value == "default") {
      const ConfigurationRecord record = StampedDefaultRecord();
      bytes.assign(record.Bytes().begin(), record.Bytes().end());
    } else if (value == "zeros") {
      bytes.assign(CONFIG_RECORD_SIZE, 0);
    } else {
      if (!ReadFile(value, bytes, error)) return false;
      if (bytes.size() != CONFIG_RECORD_SIZE) {
        error = "record file \"" + value + "\" must hold " + std::to_string(CONFIG_RECORD_SIZE) + " bytes, not " +
                std::to_string(bytes.size());
        return false;
      }
    }
    options.record = std::move(bytes);
  } else if (name == "marker") {
    if (value != "yes" && value != "no") {
      error = "marker must be yes or no";
      return false;
    }
    options.marker = value == "yes";
  } else if (name == "combos") {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(value, bytes, error)) return false;
    if (bytes.size() > COMBO_BLOCK_SIZE) {
      error = "combo block file \"" + value + "\" is larger than " + std::to_string(COMBO_BLOCK_SIZE) + " bytes";
      return false;
    }
    // A shorter file is filled up with zeros to the full block, so that programming it leaves no
    // tail of the previous combos behind.
    bytes.resize(COMBO_BLOCK_SIZE, 0);
    options.combos = std::move(bytes);
  } else if (name == "flash") {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(value, bytes, error)) return false;
    // The size must match exactly, since the image is programmed from address 0 and stands for the
    // whole flash.
    if (bytes.size() != kVirtualFlashSize) {
      error = "flash file \"" + value + "\" must hold " + std::to_string(kVirtualFlashSize) + " bytes, not " +
              std::to_string(bytes.size());
      return false;
    }
    options.flash = std::move(bytes);
  } else if (name == "link") {
    if (value != "instant" && value != "usb") {
      error = "link must be instant or usb";
      return false;
    }
    options.link = value == "usb" ? LinkMode::Usb : LinkMode::Instant;
  } else {
    error = "unknown option \"" + name + "\"";
    return false;
  }
  return true;
}

// Compares identity, not contents. The list holds weak references, so it does not keep replaced
// controllers alive, and an entry whose controller is gone cannot match a new one.
bool IsPrepared(const RunnerContext& context, const std::shared_ptr<VirtualController>& controller) {
  for (const auto& known : context.preparedControllers)
    if (known.lock() == controller) return true;
  return false;
}

bool ControllerPlug(RunnerContext& context, const Words& words, std::string& error) {
  PlugOptions options;
  // Starts at 1 because words[0] is the subcommand itself. Parsing all options first means that a
  // mistake in the last one leaves the controller as it was.
  for (std::size_t i = 1; i < words.size(); ++i)
    if (!ParsePlugOption(words[i], options, error)) return false;

  // Without link=, the present transport's mode is kept; the first plug falls back to the instant
  // link.
  const LinkMode mode = options.link.value_or(context.transport ? context.transport->Mode() : LinkMode::Instant);
  // A new controller is made just for the first plug or a change of link. Otherwise the same
  // object is plugged in again, with the flash it had when it was unplugged.
  if (!context.transport || !context.controller || context.transport->Mode() != mode) {
    if (context.controller && context.controller->IsPlugged()) {
      error = "unplug the controller before changing its link";
      return false;
    }
    VirtualSetup setup = CreateVirtualController({}, mode, false);
    setup.transport->SetDefaultFirmwareRule(FirmwareImageRule());
    // --flash-out follows the controller plugged last.
    if (context.flashOut != nullptr) {
      // The old controller is detached before the flash file starts to follow the new one, so the
      // two do not both feed it.
      if (context.controller) FlashFile::Detach(*context.controller);
      if (!context.flashOut->Follow(*setup.controller)) {
        error = "the flash file cannot be written";
        return false;
      }
    }
    // With a program present, its connection and its device-change watch both have to move to the
    // new transport; otherwise it would go on listening to the old one.
    if (context.program != nullptr) {
      context.program->connection.SetTransport(setup.transport);
      context.deviceChanges = setup.transport->WatchDeviceChanges(context.program->deviceChanges);
    }
    context.transport = setup.transport;
    context.controller = setup.controller;
  }
  VirtualController& controller = *context.controller;
  if (controller.IsPlugged()) {
    error = "the controller is already plugged in";
    return false;
  }
  // The default contents are programmed once per controller. Doing it on a later plug would wipe
  // what the program had written to the flash in between.
  if (!IsPrepared(context, context.controller)) {
    ProgramDefaultConfiguration(controller);
    controller.SetFirmwareMarker(false);
    controller.SetRunningVersion(0x0233);
    context.preparedControllers.push_back(context.controller);
  }
  // The whole flash goes first because the record and combo options overwrite parts of it. With
  // flash=a.bin record=b.bin the controller holds a.bin except for the record, which comes from
  // b.bin. In the reverse order the image would undo the narrower options.
  if (options.flash) controller.ProgramFlash(0, *options.flash);
  if (options.version) controller.SetRunningVersion(*options.version);
  if (options.record) controller.ProgramFlash(CONFIG_RECORD_ADDRESS, *options.record);
  if (options.marker) controller.SetFirmwareMarker(*options.marker);
  if (options.combos) controller.ProgramFlash(COMBO_BLOCK_ADDRESS, *options.combos);
  // The arrival reaches the tool's hook before the next frame.
  if (!controller.Plug()) {
    error = "the controller could not be plugged in";
    return false;
  }
  return true;
}

bool ControllerUnplug(RunnerContext& context, const Words& words, std::string& error) {
  if (words.size() != 1) {
    error = "unplug takes no options";
    return false;
  }
  // A missing controller and one that is already out give the same error; the first test also
  // guards the call.
  if (!context.controller || !context.controller->Unplug()) {
    error = "the controller is not plugged in";
    return false;
  }
  return true;
}

// address=0xA or address=0xA-0xB (both ends included), in hex.
bool ParseAddressRange(const std::string& text, AddressRange& range) {
  const std::size_t dash = text.find('-');
  // Without a dash, the npos length takes the whole text, and the range then starts and ends at
  // the same address. For 0x1000-0x1FFF the two halves give 4096 and 8191. A range that runs
  // backwards is rejected, and range is written only on success.
  const std::string first = text.substr(0, dash);
  const std::string last = dash == std::string::npos ? first : text.substr(dash + 1);
  long long from = 0;
  long long to = 0;
  if (first.rfind("0x", 0) != 0 || last.rfind("0x", 0) != 0 || !ParseInteger(first, 0, 0xFFFFFFFF, from) ||
      !ParseInteger(last, 0, 0xFFFFFFFF, to) || to < from) {
    return false;
  }
  range = AddressRange{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)};
  return true;
}

// Collects the whole fault locally and hands it over at the end, so a bad option injects nothing.
// Options that are not given leave the defaults of Fault in place.
bool ControllerFault(RunnerContext& context, const Words& words, std::string& error) {
  if (words.size() < 2) {
    error = "fault takes KIND [command=NAME] [address=0xA[-0xB]] [at=N]";
    return false;
  }
  Fault fault;
  if (!ParseFaultKind(words[1], fault.kind)) {
    error = "unknown fault \"" + words[1] +
            "\" (drop-answer, corrupt-answer, wrong-command, wrong-tag, stall, unplug, bad-crc, erase-fail, kill)";
    return false;
  }
  bool addressGiven = false;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.rfind("at=", 0) == 0) {
      long long at = 0;
      // Positions count from 1, so at=0 is refused.
      if (!ParseInteger(word.substr(3), 1, 100'000'000, at)) {
        error = "the fault's position must be at=N with N from 1";
        return false;
      }
      fault.at = static_cast<int>(at);
    } else if (word.rfind("command=", 0) == 0) {
      std::uint8_t command = 0;
      if (!ParseCommandName(word.substr(8), command)) {
        error = "unknown command \"" + word.substr(8) +
                "\" (enable-input-reports, disable-input-reports, read-firmware-version, read-memory, write-memory, "
                "erase-memory, send-radio-state, reset-controller, generate-checksum)";
        return false;
      }
      fault.command = command;
    } else if (word.rfind("address=", 0) == 0) {
      if (!ParseAddressRange(word.substr(8), fault.addresses)) {
        error = "the fault's address must be address=0xA or address=0xA-0xB";
        return false;
      }
      addressGiven = true;
    } else {
      error = "unknown fault option \"" + word + "\"";
      return false;
    }
  }
  // Checked after the loop so that address= and command= may come in either order.
  if (addressGiven && !fault.command) {
    error = "a fault's address needs its command";
    return false;
  }
  if (!context.controller) {
    error = "no controller";
    return false;
  }
  context.controller->InjectFault(fault);
  return true;
}

// Passes the words on with the subcommand still in front, which is why the three handlers count
// their own arguments from index 1.
bool Controller(RunnerContext& context, const Words& words, std::string& error) {
  if (words.empty()) {
    error = "controller takes plug, unplug or fault";
    return false;
  }
  if (words[0] == "plug") return ControllerPlug(context, words, error);
  if (words[0] == "unplug") return ControllerUnplug(context, words, error);
  if (words[0] == "fault") return ControllerFault(context, words, error);
  error = "unknown controller command \"" + words[0] + "\"";
  return false;
}

// dump-record FILE: the 1548 bytes of the live record, taken when the line runs.
bool DumpRecord(RunnerContext& context, const Words& words, std::string& error) {
  if (words.size() != 1) {
    error = "dump-record takes FILE";
    return false;
  }
  // Taken from the program's memory, not from the controller. It can therefore differ from what
  // dump-flash shows at the record's address, and no controller is needed.
  const auto bytes = context.program->live.record.Bytes();
  return WriteFile(words[0], bytes.data(), bytes.size(), error);
}

// dump-flash ADDR LEN FILE: the virtual flash, ADDR in hex with 0x, LEN in decimal or hex.
bool DumpFlash(RunnerContext& context, const Words& words, std::string& error) {
  if (words.size() != 3) {
    error = "dump-flash takes ADDR LEN FILE";
    return false;
  }
  long long address = 0;
  long long length = 0;
  const long long flashSize = static_cast<long long>(kVirtualFlashSize);
  if (words[0].rfind("0x", 0) != 0 || !ParseInteger(words[0], 0, flashSize - 1, address)) {
    error = "address must be hex with 0x inside the 1 MiB flash";
    return false;
  }
  // The limit depends on the address, so start plus length cannot pass the end: in a flash of 1
  // MiB, 0xFFF00 leaves at most 256 bytes. Length 0 is allowed and writes an empty file.
  if (!ParseInteger(words[1], 0, flashSize - address, length)) {
    error = "length must be a whole number that stays inside the flash";
    return false;
  }
  if (!context.controller) {
    error = "no controller";
    return false;
  }
  const std::vector<std::uint8_t> bytes =
      context.controller->ReadFlash(static_cast<std::uint32_t>(address), static_cast<std::size_t>(length));
  return WriteFile(words[2], bytes.data(), bytes.size(), error);
}

// dump-trace FILE: every report so far, one JSON object a line.
bool DumpTrace(RunnerContext& context, const Words& words, std::string& error) {
  if (words.size() != 1) {
    error = "dump-trace takes FILE";
    return false;
  }
  if (!context.controller) {
    error = "no controller";
    return false;
  }
  const std::vector<TraceEntry> trace = context.controller->Trace();
  const std::string text = TraceJsonLines(trace);
  return WriteFile(words[0], text.data(), text.size(), error);
}

// What "nothing is happening" is judged by: the state, the flags the workers and the
// connection change, the progress values and the number of requests the program has sent.
// Only the program's side counts: a controller keeps sending input reports on its own
// (a stalled one too), and those say nothing about whether the program still works.
struct Activity {
  AppState appState = STATE_WAITING;
  bool workerBusy = false;
  bool firmwareBusy = false;
  bool connected = false;
  bool firmwareOutOfDate = false;
  int progressPercent = 0;
  // The defaulted comparison looks at the pointers of this and the next field, not at the text. A
  // different string object with equal wording therefore counts as activity.
  const char* progressStep = nullptr;
  const char* progressHeading = nullptr;
  std::size_t requests = 0;

  bool operator==(const Activity&) const = default;
};

// Copies the values into a snapshot that the next frame can be compared with. It reads
// context.program without a check, so a program must exist.
Activity CurrentActivity(const RunnerContext& context) {
  const ShellState& shell = context.program->shell;
  Activity activity;
  activity.appState = shell.appState;
  activity.workerBusy = WriteRunning(shell);
  activity.firmwareBusy = shell.firmwareBusy;
  activity.connected = shell.controllerConnected;
  activity.firmwareOutOfDate = shell.firmwareOutOfDate;
  activity.progressPercent = shell.progressPercent;
  activity.progressStep = shell.progressStep;
  activity.progressHeading = shell.progressHeading;
  // Without a controller the request count stays 0. A newly made controller brings its own count,
  // so swapping controllers can itself show up as a change.
  if (context.controller) {
    const VirtualControllerStats stats = context.controller->Stats();
    activity.requests = static_cast<std::size_t>(stats.requests);
  }
  return activity;
}

// States that always move on by themselves: the fades, a write and the firmware start.
bool IsPassingState(AppState state) {
  return state == STATE_CONTROLLER_TWEEN_IN || state == STATE_CONTROLLER_TWEEN_OUT || state == STATE_WRITING_FLASH ||
         state == STATE_FLASH_WRITE_START || state == STATE_FLASH_WRITE_WAIT || state == STATE_FIRMWARE_INITIALISE;
}

// Link time without change before the run counts as idle. While a firmware update waits
// for the controller to leave and come back nothing moves for seconds, an update that
// failed stays there until a controller arrives, and the final step waits for one that may
// never come back (its reconnect failed), so those states need a longer quiet spell.
constexpr std::uint64_t kQuietMs = 500;
// Measured on the link's clock like kQuietMs, and used instead of it in the two firmware states
// that WaitIdle singles out.
constexpr std::uint64_t kQuietFirmwareMs = 10'000;
// Frames are demanded as well as time, because the link's clock may advance a long way within one
// frame. That jump alone must not pass for quiet before the program has had frames to react.
constexpr int kQuietFrames = 3;

// Queues a wait whose condition keeps its own notes between frames. Time without change is
// measured on the link's clock, while the give-up limit uses the wall clock and so still fires if
// the link's time stands still.
bool WaitIdle(RunnerContext& context, const Words& words, std::string& error) {
  if (words.size() > 1) {
    error = "wait-idle takes [SECONDS]";
    return false;
  }
  long long seconds = 120;
  if (words.size() == 1 && !ParseInteger(words[0], 1, 24 * 3600, seconds)) {
    error = "seconds must be a whole number from 1";
    return false;
  }
  struct Watch {
    std::chrono::steady_clock::time_point deadline;
    Activity last;
    std::uint64_t quietSinceMs = 0;
    // Minus one marks that no snapshot has been taken yet, so the first check stores one and does
    // not compare against the empty defaults.
    int quietFrames = -1;
  };
  // The notes must outlive this function, since the condition runs later. Sharing them also means
  // that copies of the stored function work on the same Watch.
  auto watch = std::make_shared<Watch>();
  // The allowance starts when the line is handled, not at the first check of the condition.
  watch->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const long long limit = seconds;
  RunnerContext* runner = &context;
  context.WaitUntil(
      [watch, runner, limit] {
        const Activity now = CurrentActivity(*runner);
        const std::uint64_t nowMs = runner->program->connection.link().NowMs();
        // A change restarts both measures of quiet. With unchanged activity and 200 ms of link
        // time a frame, the checks give 0, 1, 2 and 3 quiet frames at 0, 200, 400 and 600 ms; the
        // last meets both the three frames and the 500 ms.
        if (watch->quietFrames < 0 || !(now == watch->last)) {
          watch->last = now;
          watch->quietSinceMs = nowMs;
          watch->quietFrames = 0;
        } else {
          ++watch->quietFrames;
        }
        const bool firmwareWait =
            now.appState == STATE_FIRMWARE_UPDATE || now.appState == STATE_FIRMWARE_FINAL_NOTIFICATION;
        const std::uint64_t needed = firmwareWait ? kQuietFirmwareMs : kQuietMs;
        // A running write or a passing state blocks idleness however long the snapshot stays the
        // same. The flag firmwareBusy does not block it: it counts as activity just when it
        // changes, so a stuck firmware update can still end the wait after the longer spell.
        const bool idle = !now.workerBusy && !IsPassingState(now.appState) && watch->quietFrames >= kQuietFrames &&
                          nowMs - watch->quietSinceMs >= needed;
        // Tested before the deadline, so a run that becomes quiet on the last possible frame still
        // succeeds.
        if (idle) return true;
        if (std::chrono::steady_clock::now() > watch->deadline) {
          // The failure is recorded first, and the true that follows merely ends the waiting. This
          // way the report names the line and the state instead of the general message passed to
          // WaitUntil.
          runner->Fail("line " + std::to_string(runner->lineNumber) + ": wait-idle: still busy after " +
                       std::to_string(limit) + " s (state " + std::to_string(StateNumber(now.appState)) + ")");
          return true;
        }
        return false;
      },
      std::numeric_limits<int>::max(), "wait-idle: no end");
  // The largest int as frame limit leaves the ending to the deadline in practice, however fast the
  // frames run.
  return true;
}

}  // namespace

// Writes the stamped default record and clears the combo block, leaving the rest of the flash
// alone. Both callers do this before plugging in, so the program does not meet a half-prepared
// controller.
void ProgramDefaultConfiguration(VirtualController& controller) {
  const ConfigurationRecord record = StampedDefaultRecord();
  controller.ProgramFlash(CONFIG_RECORD_ADDRESS, record.Bytes());
  controller.FillFlash(COMBO_BLOCK_ADDRESS, COMBO_BLOCK_SIZE, 0);
}

// Sets up a controller without a script or a RunnerContext. It uses the USB link mode, unlike a
// script's first plug, which defaults to the instant one.
VirtualSetup CreateDemoController() {
  VirtualControllerOptions options;
  options.firmwareVersion = 0x0233;
  // Its own serial number keeps its journal apart from a real controller's.
  options.serialNumber = "DEMO0001";
  VirtualSetup setup = CreateVirtualController(options, LinkMode::Usb, false);
  setup.transport->SetDefaultFirmwareRule(FirmwareImageRule());
  // The contents go in before the plug below, so they are complete when the controller arrives.
  ProgramDefaultConfiguration(*setup.controller);
  (void)setup.controller->Plug();
  // The caller receives the transport together with the controller and has to connect the
  // transport to the program itself.
  return setup;
}

// Has to run before a script uses these names. Plug, unplug and fault share the single entry
// "controller" and are told apart by their first argument.
void RegisterControllerCommands(CommandRegistry& registry) {
  registry.Register("controller", Controller);
  registry.Register("dump-record", DumpRecord);
  registry.Register("dump-flash", DumpFlash);
  registry.Register("dump-trace", DumpTrace);
  registry.Register("wait-idle", WaitIdle);
}

}  // namespace torq
