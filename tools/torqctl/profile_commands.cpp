// profile show, export and import, and diff: .profile files and their text form, without
// a controller (diff with one side on the controller excepted).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/files/atomic_file.h"
#include "platform/files/picked_file.h"
#include "profiles/profile_file.h"
#include "profiles/profile_storage.h"
#include "setup/slot_settings.h"
#include "tools/torqctl/commands.h"
#include "tools/torqctl/json_contract.h"
#include "tools/torqctl/record_fields.h"
#include "tools/torqctl/setup_view.h"
#include "tools/torqctl/text_profile.h"

namespace torq::torqctl {
namespace {

using nlohmann::ordered_json;

// Far more than any text profile; a bigger input is not one.
constexpr std::size_t kMaxTextProfileBytes = 1 << 20;

// A record read from either form: text is true when it came through the text importer, false when
// the bytes parsed as a .profile.
struct LoadedProfile {
  ConfigurationRecord record{};
  bool text = false;
};

// Reads path ("-" is standard input) and tries the binary form first, then the text form, so the
// commands below take either without being told which. Its errors begin with the command's name.
Result<LoadedProfile, SetupError> LoadAnyProfile(const std::string& command, const std::string& path) {
  const std::string name = path == "-" ? "standard input" : path;
  const std::optional<std::vector<std::uint8_t>> bytes = ReadInput(path, kMaxTextProfileBytes);
  if (!bytes) return Fail(SetupError{"", command + ": cannot read " + name + ": check that it exists and is readable"});
  if (const std::optional<ConfigurationRecord> record = ParseProfile(*bytes)) return LoadedProfile{*record, false};
  // Bytes that did not parse but hold a zero byte, or start with these four letters, are reported
  // as a bad profile and not handed to the text importer, whose errors would say little about a
  // damaged binary. The size test keeps std::equal from reading past a shorter input.
  const bool binary = std::find(bytes->begin(), bytes->end(), 0) != bytes->end() ||
                      (bytes->size() >= 4 && std::equal(bytes->begin(), bytes->begin() + 4, "BTCP"));
  if (binary) return Fail(SetupError{"", command + ": " + name + ": " + kProfileNotValid});
  Result<ConfigurationRecord, SetupError> record = ImportTextProfile(name, std::string(bytes->begin(), bytes->end()));
  if (!record.Ok()) return Fail(SetupError{"", command + ": " + record.GetError().Message()});
  return LoadedProfile{record.Value(), true};
}

// The message already starts with the command's name, so none is added.
Outcome Failed(ExitCode code, const SetupError& error) { return Outcome::Fail(code, error.Message()); }

// Slots count from 0 in the record and from 1 in the output, so index 0 appears as "slot": 1. The
// null stands where the combo state would go, since a profile holds none.
ordered_json SlotsJson(const ConfigurationRecord& record) {
  ordered_json slots = ordered_json::array();
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    slots.push_back({{"slot", slot + 1},
                     {"featureCode", record.slots[slot].featureCode},
                     {"settings", ReadSlotSettings(record, nullptr, slot)}});
  }
  return slots;
}

std::string SlotsText(const ConfigurationRecord& record) {
  std::string text;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    text += "slot " + std::to_string(slot + 1) + "\n";
    for (const auto& [key, value] : FlattenSettings(ReadSlotSettings(record, nullptr, slot)))
      text += "  " + key + "=" + ValueText(value) + "\n";
  }
  return text;
}

}  // namespace

// On standard input nullopt means a failed read, while empty input gives an empty vector.
std::optional<std::vector<std::uint8_t>> ReadInput(const std::string& path, std::size_t maxBytes) {
  if (path != "-") return ReadPickedFile(path, maxBytes);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0) {
      // A signal can interrupt the read before any byte came; that is no failure, so it is
      // repeated.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + got);
    // Tested after the append, so the result can pass maxBytes by up to one chunk: with a limit of
    // 1048576, at most 1052672 bytes come back.
    if (bytes.size() > maxBytes) return bytes;  // the caller tells by the size that it is not its file
  }
}

// The flush belongs to the test: fwrite may only have filled stdio's buffer, and a full disk would
// show itself later.
bool WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path != "-") return ReplaceFileContents(path, bytes);
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

// Both the object and the text are built and handed over; the printer lets through one at most,
// Object under --json and Text without it.
Outcome RunProfileShow(const CommandContext& context) {
  const CommandLine& line = context.line;
  Result<LoadedProfile, SetupError> loaded = LoadAnyProfile("profile show", line.file);
  if (!loaded.Ok()) return Failed(ExitCode::Failed, loaded.GetError());
  const ConfigurationRecord& record = loaded.Value().record;
  context.out.Object(Contract("profile show", {{"file", line.file},
                                               {"text", loaded.Value().text},
                                               {"firmware", VersionJson(record.FirmwareVersion())},
                                               {"slots", SlotsJson(record)}}));
  context.out.Text("profile   " + line.file + "\nfirmware  " +
                   VersionJson(record.FirmwareVersion())["text"].get<std::string>() + "\n" + SlotsText(record));
  return Outcome::Success();
}

// Takes either form as input, so a text profile can be exported again in the format asked for. An
// empty output means standard output, the same as "-".
Outcome RunProfileExport(const CommandContext& context) {
  const CommandLine& line = context.line;
  Result<LoadedProfile, SetupError> loaded = LoadAnyProfile("profile export", line.file);
  if (!loaded.Ok()) return Failed(ExitCode::Failed, loaded.GetError());
  const ConfigurationRecord& record = loaded.Value().record;
  ordered_json profileJson;
  std::string text;
  if (line.format == TextFormat::Json) {
    profileJson = ExportProfileJson(record);
    profileJson = Contract("profile export", profileJson);
    profileJson.erase("command");  // the text profile is a document of its own, not a report
    text = profileJson.dump(2) + "\n";
  } else {
    text = ExportProfileToml(record);
  }
  const char* format = line.format == TextFormat::Json ? "json" : "toml";
  if (line.output.empty() || line.output == "-") {
    // Under --json standard output must stay JSON, so TOML is wrapped as a string in a report
    // object. The JSON format needs no wrapping and goes out as it is.
    if (context.out.Json() && line.format == TextFormat::Toml) {
      context.out.Object(Contract("profile export", {{"file", line.file}, {"format", format}, {"text", text}}));
    } else {
      // Written past the printer, so neither --quiet nor the masking for terminals touches the
      // document.
      std::fputs(text.c_str(), stdout);
    }
    return Outcome::Success();
  }
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  if (!ReplaceFileContents(line.output, bytes)) {
    return Outcome::Fail(ExitCode::Failed, "profile export: cannot write " + line.output +
                                               "; check that its folder exists and is writable");
  }
  context.out.Object(Contract("profile export", {{"file", line.file}, {"format", format}, {"output", line.output}}));
  context.out.Line("wrote " + line.output);
  return Outcome::Success();
}

Outcome RunProfileImport(const CommandContext& context) {
  const CommandLine& line = context.line;
  Result<LoadedProfile, SetupError> loaded = LoadAnyProfile("profile import", line.file);
  if (!loaded.Ok()) return Failed(ExitCode::Failed, loaded.GetError());
  // A .profile input is accepted too and built anew from its record.
  const ProfileBytes profile = BuildProfile(loaded.Value().record);
  if (!WriteOutput(line.output, profile)) {
    return Outcome::Fail(ExitCode::Failed, "profile import: cannot write " + line.output +
                                               "; check that its folder exists and is writable");
  }
  // With "-" the profile's own bytes are on standard output, and a report there, even under
  // --json, would be mixed into them.
  if (line.output != "-") {
    context.out.Object(
        Contract("profile import", {{"file", line.file}, {"output", line.output}, {"bytes", profile.size()}}));
    context.out.Line("wrote " + line.output);
  }
  return Outcome::Success();
}

// Compares line.file with the controller when a session is given, else with line.other. A side
// that cannot be read ends with Usage, because Failed already means "different".
Outcome RunDiff(const CommandContext& context, ControllerSession* session) {
  const CommandLine& line = context.line;
  Result<LoadedProfile, SetupError> a = LoadAnyProfile("diff", line.file);
  if (!a.Ok()) return Failed(ExitCode::Usage, a.GetError());
  ConfigurationRecord b{};
  const ComboState* combos = nullptr;
  std::string other = line.other;
  if (session != nullptr) {
    b = session->Setup().live.record;
    other = "controller";
  } else {
    Result<LoadedProfile, SetupError> loaded = LoadAnyProfile("diff", line.other);
    if (!loaded.Ok()) return Failed(ExitCode::Usage, loaded.GetError());
    b = loaded.Value().record;
  }
  // Profiles hold no combo list, so the controller's is left out of the comparison too.
  const std::vector<KeyChange> keys = ChangedKeys(a.Value().record, combos, b, combos);
  // The keys show differences in settings; the byte comparison adds those that no key covers.
  // Equal therefore needs both lists to be empty.
  std::vector<FieldChange> fields = ChangedFields(a.Value().record, b);
  // The checksum is zeroed when a record is read and recomputed at every write: it tells
  // nothing about the set-up.
  std::erase_if(fields, [](const FieldChange& field) { return field.field == "genCrc"; });

  ordered_json fieldsJson = ordered_json::array();
  std::string text = KeyChangesText(keys);
  for (const FieldChange& field : fields) {
    fieldsJson.push_back({{"field", field.field}, {"offset", field.offset}, {"a", field.from}, {"b", field.to}});
    text += "record " + field.field + ": " + field.from + " -> " + field.to + "\n";
  }
  const bool equal = keys.empty() && fields.empty();
  context.out.Object(Contract("diff", {{"a", line.file},
                                       {"b", other},
                                       {"equal", equal},
                                       {"changes", KeyChangesJson(keys, "a", "b")},
                                       {"fields", fieldsJson}}));
  context.out.Text(text);
  // As diff(1): 1 says "different", with nothing wrong.
  return equal ? Outcome::Success() : Outcome::Fail(ExitCode::Failed, "");
}

}  // namespace torq::torqctl
