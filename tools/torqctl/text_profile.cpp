/*
 * Writes a configuration record as TOML or JSON text and reads either back into a record. On
 * import the first character that is not blank picks the reader, and both readers give the same
 * list of TextEntry, so Build holds the one set of rules for tables, keys and slots. Build sorts
 * the entries first and only then applies the slots to the base record. The first error ends the
 * import and is returned as a SetupError whose text names the file and line.
 */
#include "tools/torqctl/text_profile.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "setup/slot_settings.h"
#include "tools/torqctl/record_fields.h"

namespace torq::torqctl {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Each full line of the bytes list is 64 hexadecimal digits.
constexpr std::size_t kBytesPerLine = 32;
constexpr const char* kTomlHeader =
    "# A Torq controller profile as text, from 'torqctl profile export'. Change the keys as\n"
    "# 'torqctl features' lists them; 'torqctl profile import' makes the .profile again.\n";
constexpr const char* kBytesComment =
    "# Every byte of the record, those no key names included. The keys above win over them.\n";

// ---- Export -------------------------------------------------------------------------

std::string TomlKey(const std::string& key) {
  // The same characters that TomlReader::Keys takes without quotes. Any other key is quoted: a dot
  // left bare would split it into two parts, and an empty key could not be read.
  const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
  });
  return bare ? key : json(key).dump();
}

std::string TomlValue(const ordered_json& value) {
  // Lists are built by hand for the space after each comma, as in ["RT", "A"]; nested lists go
  // through the same call.
  if (value.is_array()) {
    std::string text = "[";
    for (std::size_t i = 0; i < value.size(); ++i) text += (i == 0 ? "" : ", ") + TomlValue(value[i]);
    return text + "]";
  }
  return value.dump();  // strings, numbers and booleans are written alike
}

std::vector<std::string> RecordLines(const ConfigurationRecord& record) {
  std::vector<std::string> lines;
  const auto bytes = record.Bytes();
  // The last line holds whatever is left, so the record size need not be a multiple of 32.
  for (std::size_t offset = 0; offset < bytes.size(); offset += kBytesPerLine)
    lines.push_back(HexBytes(bytes.data() + offset, std::min(kBytesPerLine, bytes.size() - offset)));
  return lines;
}

// ---- A text's entries, from either syntax -------------------------------------------

struct TextEntry {
  std::vector<std::string> table;  // {"slot", "2"}; empty at the top
  std::string key;                 // "rate", "remap.A"
  json value;
  int line = 0;
  int tableLine = 0;  // of the table's header
};

Failure<SetupError> At(const std::string& file, int line, const std::string& reason) {
  return Fail(SetupError{"", file + ":" + std::to_string(line) + ": " + reason});
}

// The part of TOML a text profile uses: tables, dotted keys, strings, integers, booleans
// and arrays of them (over several lines too), and comments.
class TomlReader {
 public:
  // Only references are kept: both strings must outlive the reader.
  TomlReader(const std::string& file, const std::string& text) : file_(file), text_(text) {}

  // Each round takes one table header or one key with its value. A header stays in force until the
  // next one, and entries before the first header have an empty table. Repeated keys are all kept,
  // in text order.
  Result<std::vector<TextEntry>, SetupError> Read() {
    std::vector<TextEntry> entries;
    std::vector<std::string> table;
    int tableLine = 0;
    for (;;) {
      SkipBlank(true);
      if (AtEnd()) return entries;
      // Noted before the value is read, since a list over several lines moves line_ on and an
      // error should point at the key.
      const int line = line_;
      if (Peek() == '[') {
        ++pos_;
        table = TORQ_TRY_VALUE(Keys(']'));
        tableLine = line;
        // Keys stops on the closing bracket, so it is stepped over here, as the equals sign is
        // below.
        ++pos_;
      } else {
        const std::vector<std::string> keys = TORQ_TRY_VALUE(Keys('='));
        ++pos_;
        SkipBlank(false);
        json value = TORQ_TRY_VALUE(Value());
        std::string key;
        // Parts are joined again with dots, so remap.A and "remap.A" in quotes give the same key.
        for (const std::string& part : keys) key += (key.empty() ? "" : ".") + part;
        entries.push_back({table, key, std::move(value), line, tableLine});
      }
      SkipBlank(false);
      // SkipBlank(false) halts at a newline, so anything else found here is a second item on the
      // same line.
      if (!AtEnd() && Peek() != '\n') return Error("expected the end of the line");
    }
  }

 private:
  [[nodiscard]] bool AtEnd() const { return pos_ >= text_.size(); }
  [[nodiscard]] char Peek() const { return text_[pos_]; }
  Failure<SetupError> Error(const std::string& reason) const { return At(file_, line_, reason); }

  // The only place that steps over a newline, which keeps line_ right: strings and bare words end
  // before one. With newlines false it stops at the line's end, after a comment too.
  void SkipBlank(bool newlines) {
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '#') {
        while (!AtEnd() && Peek() != '\n') ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '\n' && newlines) {
        ++line_;
        ++pos_;
      } else {
        return;
      }
    }
  }

  // Dotted keys up to end (not consumed).
  Result<std::vector<std::string>, SetupError> Keys(char end) {
    std::vector<std::string> keys;
    for (;;) {
      SkipBlank(false);
      if (AtEnd()) return Error("unfinished key");
      if (Peek() == '"') {
        keys.push_back(TORQ_TRY_VALUE(String()));
      } else {
        std::string key;
        while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) != 0 || Peek() == '-' || Peek() == '_'))
          key += text_[pos_++];
        if (key.empty()) return Error("expected a key");
        keys.push_back(key);
      }
      SkipBlank(false);
      if (AtEnd()) return Error("unfinished key");
      if (Peek() == end) return keys;
      if (Peek() != '.') return Error(std::string("expected '") + end + "'");
      // Another key must follow the dot, so "a. = 1" fails with "expected a key".
      ++pos_;
    }
  }

  Result<std::string, SetupError> String() {
    ++pos_;  // the opening quote
    std::string value;
    // A string may not run over a line; a newline before the closing quote is reported as
    // unfinished.
    while (!AtEnd() && Peek() != '"' && Peek() != '\n') {
      char c = text_[pos_++];
      if (c == '\\') {
        // A backslash as the very last character falls through to the unfinished string error
        // below.
        if (AtEnd()) break;
        const char escaped = text_[pos_++];
        switch (escaped) {
          case '"':
          case '\\': c = escaped; break;
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          default: return Error(std::string("unknown escape \\") + escaped);
        }
      }
      value += c;
    }
    if (AtEnd() || Peek() != '"') return Error("unfinished string");
    ++pos_;
    return value;
  }

  Result<json, SetupError> Value() {
    // A value must start on the line of its equals sign. Inside a list the newlines have been
    // skipped before this test.
    if (AtEnd() || Peek() == '\n') return Error("expected a value");
    const char c = Peek();
    if (c == '"') return json(TORQ_TRY_VALUE(String()));
    if (c == '[') {
      ++pos_;
      json array = json::array();
      for (;;) {
        SkipBlank(true);
        if (AtEnd()) return Error("unfinished list");
        // Tested before each entry, so a comma after the last one is accepted. The exported bytes
        // list ends that way and relies on it.
        if (Peek() == ']') {
          ++pos_;
          return array;
        }
        array.push_back(TORQ_TRY_VALUE(Value()));
        SkipBlank(true);
        if (!AtEnd() && Peek() == ',') {
          ++pos_;
        } else if (AtEnd() || Peek() != ']') {
          return Error("expected ',' or ']' in the list");
        }
      }
    }
    std::string word;
    while (!AtEnd() && std::string_view(" \t\r\n,]#").find(Peek()) == std::string_view::npos) word += text_[pos_++];
    if (word == "true") return json(true);
    if (word == "false") return json(false);
    // One leading sign is allowed, then digits only: -5 passes, while 1.5 falls through to the
    // error.
    const bool digits =
        !word.empty() && std::all_of(word.begin() + (word[0] == '-' || word[0] == '+' ? 1 : 0), word.end(),
                                     [](char d) { return std::isdigit(static_cast<unsigned char>(d)) != 0; });
    // The first length test refuses a sign on its own. The second allows at most 11 characters,
    // which always fit a long long, so stoll cannot throw for range.
    if (digits && word.size() > (word[0] == '-' || word[0] == '+' ? 1u : 0u) && word.size() < 12)
      return json(std::stoll(word));
    return Error("'" + word + "' is not a value (strings go in double quotes)");
  }

  const std::string& file_;
  const std::string& text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

int LineAt(const std::string& text, std::size_t position) {
  // The position is clamped to the text, so npos from a failed search gives the last line instead
  // of running past the end.
  return 1 + static_cast<int>(std::count(
                 text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(position, text.size())), '\n'));
}

// The line of "key" after the index'th "settings" of a JSON text: near enough to point the
// player at the key, as the JSON reader keeps no positions.
int JsonKeyLine(const std::string& text, std::size_t slotIndex, const std::string& key) {
  std::size_t at = 0;
  // With slotIndex 1 this goes round twice and leaves at just past the start of the second
  // "settings". With too few of them, the line of the last one found is used.
  for (std::size_t i = 0; i <= slotIndex; ++i) {
    const std::size_t found = text.find("\"settings\"", at);
    if (found == std::string::npos) return LineAt(text, at);
    at = found + 1;
  }
  // Searched with its quotes, so that A does not match inside a longer word. If it is not found,
  // the line of "settings" serves.
  const std::size_t found = text.find(json(key).dump(), at);
  return LineAt(text, found == std::string::npos ? at : found);
}

Result<std::vector<TextEntry>, SetupError> ReadJson(const std::string& file, const std::string& text) {
  ordered_json document;
  try {
    document = ordered_json::parse(text);
  } catch (const json::parse_error& error) {
    return At(file, LineAt(text, error.byte), "not valid JSON");
  }
  if (!document.is_object()) return At(file, 1, "a JSON text profile is one object");
  std::vector<TextEntry> entries;
  for (const auto& [name, value] : document.items()) {
    const int line = LineAt(text, text.find(json(name).dump()));
    if (name == "slots") {
      if (!value.is_array()) return At(file, line, "'slots' is a list of slots");
      for (std::size_t index = 0; index < value.size(); ++index) {
        const ordered_json& slot = value[index];
        // The order matters: operator[] on a const object needs the key to exist, so each
        // contains() must come before the lookup it guards.
        if (!slot.is_object() || !slot.contains("slot") || !slot["slot"].is_number_integer() ||
            !slot.contains("settings") || !slot["settings"].is_object())
          return At(file, JsonKeyLine(text, index, "slot"), "each slot is {\"slot\": N, \"settings\": {...}}");
        // Kept as text to match what the TOML reader gives for [slot.2]. The range is left to
        // Build, which refuses a 12 there.
        const std::string number = std::to_string(slot["slot"].get<long long>());
        for (const auto& [key, setting] : slot["settings"].items()) {
          // Spread out to the same "remap.A" form as a dotted TOML key. A remap that is not an
          // object goes on whole under its own name.
          if (key == "remap" && setting.is_object()) {
            for (const auto& [input, output] : setting.items())
              entries.push_back({{"slot", number},
                                 "remap." + input,
                                 output,
                                 JsonKeyLine(text, index, input),
                                 JsonKeyLine(text, index, "slot")});
          } else {
            entries.push_back(
                {{"slot", number}, key, setting, JsonKeyLine(text, index, key), JsonKeyLine(text, index, "slot")});
          }
        }
      }
    } else if (name == "record") {
      // JSON holds the list directly under "record", so the key "bytes" is supplied here to match
      // the TOML table.
      entries.push_back({{"record"}, "bytes", value, line, line});
    } else {
      entries.push_back({{}, name, value, line, line});
    }
  }
  return entries;
}

Result<ConfigurationRecord, SetupError> RecordFrom(const std::string& file, const TextEntry& entry) {
  if (!entry.value.is_array()) return At(file, entry.line, "'bytes' is a list of hexadecimal strings");
  std::string hex;
  for (const json& part : entry.value) {
    if (!part.is_string()) return At(file, entry.line, "'bytes' is a list of hexadecimal strings");
    // The pieces are joined before any check, so the digits may be split over the strings in any
    // way.
    hex += part.get<std::string>();
  }
  // Checked before decoding, because the loop below reads two digits for every byte without
  // testing for the end.
  if (hex.size() != CONFIG_RECORD_SIZE * 2) {
    return At(file, entry.line,
              "'bytes' holds " + std::to_string(hex.size() / 2) + " bytes; a record has " +
                  std::to_string(CONFIG_RECORD_SIZE));
  }
  ConfigurationRecord record{};
  auto bytes = record.Bytes();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = digit(hex[2 * i]);
    const int low = digit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return At(file, entry.line, "'bytes' holds a character that is not hexadecimal");
    // "3f" gives 3 << 4 | 15, which is 63.
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return record;
}

struct SlotText {
  ordered_json changes = ordered_json::object();
  // Holds the full key, "remap.A" included, although changes nests it under remap.
  std::map<std::string, int> lines;  // key -> line
  // 0 means not set yet, as lines count from 1.
  int firstLine = 0;
};

// Everything is gathered before anything is applied, since the bytes may come after the slots, as
// they do in an exported TOML text, and must still be the base. A repeated key takes its last
// value.
Result<ConfigurationRecord, SetupError> Build(const std::string& file, const std::vector<TextEntry>& entries) {
  std::optional<ConfigurationRecord> base;
  std::optional<long long> format;
  std::map<int, SlotText> slots;
  for (const TextEntry& entry : entries) {
    const std::string where = entry.table.empty() ? "" : " in [" + entry.table.front() + "]";
    if (entry.table.empty()) {
      if (entry.key == "format") {
        if (!entry.value.is_number_integer()) return At(file, entry.line, "'format' is a number");
        format = entry.value.get<long long>();
        if (*format > kTextProfileFormat || *format < 1) {
          return At(file, entry.line,
                    "format " + std::to_string(*format) + " is not one this torqctl reads (" +
                        std::to_string(kTextProfileFormat) + "); use a newer torqctl");
        }
      } else if (entry.key != "schema" && entry.key != "command") {
        return At(file, entry.line, "unknown key '" + entry.key + "'");
      }
    } else if (entry.table.size() == 1 && entry.table[0] == "record") {
      if (entry.key != "bytes") return At(file, entry.line, "unknown key '" + entry.key + "' in [record]");
      base = TORQ_TRY_VALUE(RecordFrom(file, entry));
    } else if (entry.table.size() == 2 && entry.table[0] == "slot") {
      const std::string& number = entry.table[1];
      // Exactly one character from 1 to 4, so "02" is refused and the subtraction below gives an
      // index from 0 to 3.
      if (number.size() != 1 || number[0] < '1' || number[0] > '4')
        return At(file, entry.tableLine, "slot " + number + " is not 1 to 4");
      SlotText& slot = slots[number[0] - '1'];
      if (slot.firstLine == 0) slot.firstLine = entry.line;
      if (entry.key.starts_with("remap.")) {
        // 6 is the length of "remap.", so "remap.A" sets A inside the remap object.
        slot.changes["remap"][entry.key.substr(6)] = entry.value;
      } else {
        slot.changes[entry.key] = entry.value;
      }
      slot.lines[entry.key] = entry.line;
    } else {
      std::string name;
      for (const std::string& part : entry.table) name += (name.empty() ? "" : ".") + part;
      return At(file, entry.tableLine, "unknown table [" + name + "]");
    }
  }
  // Required, but it may stand anywhere among the top keys because it is tested after the loop.
  if (!format) return At(file, 1, "no 'format' key: this is not a text profile from torqctl");

  LiveConfiguration live;
  live.record = base.value_or(DefaultRecord());
  SetupTarget target{live};
  // The map gives the slots in rising order whatever their order in the text. All go to the same
  // target, and the first refusal ends the import without returning a record.
  for (const auto& [slot, text] : slots) {
    const Result<void, SetupError> applied = ApplySlotSettings(target, slot, text.changes);
    if (!applied.Ok()) {
      const SetupError& error = applied.GetError();
      auto line = text.lines.find(error.key);
      // A refusal may concern remap as a whole while lines knows only its single keys. The first
      // of those by name is used, and failing any match the slot's first line.
      if (line == text.lines.end() && error.key == "remap") {
        line = std::find_if(text.lines.begin(), text.lines.end(),
                            [](const auto& entry) { return entry.first.starts_with("remap."); });
      }
      return At(file, line != text.lines.end() ? line->second : text.firstLine,
                "slot " + std::to_string(slot + 1) + ": " + error.Message());
    }
  }
  return ConfigurationRecord(live.record);
}

}  // namespace

// The format key has to come before the first header, or it would belong to that table. The bytes
// come last.
std::string ExportProfileToml(const ConfigurationRecord& record) {
  std::ostringstream out;
  out << kTomlHeader << "format = " << kTextProfileFormat << "\n";
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    out << "\n[slot." << slot + 1 << "]\n";
    const ordered_json settings = ReadSlotSettings(record, nullptr, slot);
    for (const auto& [key, value] : settings.items()) {
      if (key == "remap") {
        // Written as dotted keys within the slot's table, so no table of its own is needed for
        // remap.
        for (const auto& [input, output] : value.items())
          out << "remap." << TomlKey(input) << " = " << TomlValue(output) << "\n";
      } else {
        out << TomlKey(key) << " = " << TomlValue(value) << "\n";
      }
    }
  }
  out << "\n[record]\n" << kBytesComment << "bytes = [\n";
  // Every line ends in a comma, the last one too, which the reader accepts.
  for (const std::string& line : RecordLines(record)) out << "  \"" << line << "\",\n";
  out << "]\n";
  return out.str();
}

ordered_json ExportProfileJson(const ConfigurationRecord& record) {
  ordered_json slots = ordered_json::array();
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    slots.push_back({{"slot", slot + 1}, {"settings", ReadSlotSettings(record, nullptr, slot)}});
  // The record is a plain list of strings here, with no "bytes" key between.
  return {{"format", kTextProfileFormat}, {"slots", slots}, {"record", RecordLines(record)}};
}

Result<ConfigurationRecord, SetupError> ImportTextProfile(const std::string& file, const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // A blank text has no first character and goes to the TOML reader, which finds no entries; Build
  // then refuses it for the missing format key.
  if (first != std::string::npos && text[first] == '{') return Build(file, TORQ_TRY_VALUE(ReadJson(file, text)));
  TomlReader reader(file, text);
  return Build(file, TORQ_TRY_VALUE(reader.Read()));
}

}  // namespace torq::torqctl
