/*
 * Turns a controller trace into text through an ordered JSON type, so the keys of each line come
 * out in the order they are written here.
 */
#include "tools/runner/trace_lines.h"

#include <nlohmann/json.hpp>

namespace torq {

std::string TraceJsonLines(std::span<const TraceEntry> trace) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const TraceEntry& entry : trace) {
    std::string hex;
    hex.reserve(entry.report.size() * 2);
    for (std::uint8_t b : entry.report) {
      // High nibble first: 0x5A becomes "5a".
      hex += kHex[b >> 4];
      hex += kHex[b & 0xF];
    }
    nlohmann::ordered_json line = {
        {"t_ms", entry.timeMs}, {"dir", entry.direction == TraceDirection::Out ? "out" : "in"}, {"hex", hex}};
    if (entry.dropped) line["dropped"] = true;
    out += line.dump();
    out += '\n';
  }
  return out;
}

}  // namespace torq
