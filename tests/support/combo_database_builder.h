// Stored combo databases written byte by byte, independently of the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torq::testing {

// Writes stored databases byte by byte, independently of the reader.
class DatabaseBuilder {
 public:
  // The count is stored ahead of the games and never adjusted, so it must match the Game calls
  // that follow.
  explicit DatabaseBuilder(std::uint32_t gameCount) {
    Bytes("BTMB");
    U32(gameCount);
  }
  // Call this before the game's Sequence calls, exactly sequenceCount of them, since bytes are
  // only ever appended.
  DatabaseBuilder& Game(const std::string& title, const std::string& note, std::uint32_t sequenceCount) {
    Bytes("GAME");
    Text(title);
    Text(note);
    Bytes("DATA");
    U32(sequenceCount);
    return *this;
  }
  DatabaseBuilder& Sequence(std::uint32_t id, const std::string& name, const std::string& note,
                            const std::vector<std::uint8_t>& body) {
    U32(id);
    Text(name);
    Text(note);
    U32(static_cast<std::uint32_t>(body.size()));
    for (const std::uint8_t b : body) bytes.push_back(b);
    return *this;
  }
  // The reference is to the builder's own buffer, so copy it if it must outlive the builder.
  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes; }

 private:
  // Takes exactly four characters and stores no terminator, unlike Text.
  void Bytes(const char* tag) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(tag[i]));
  }
  void Text(const std::string& text) {
    for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0);
  }
  void U32(std::uint32_t value) {
    // Lowest byte first: 0x0232 is stored as 32 02 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace torq::testing
