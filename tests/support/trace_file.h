// The reports of a trace the scenario runner dumped (dump-trace): one JSON object a line
// with the direction and the report as hex, report id first.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace torq::testing {

struct TracedReport {
  bool out = false;  // sent to the controller (else answered by it)
  std::vector<std::uint8_t> bytes;
};

// Every line with a hex report, in order; a missing file gives none.
inline std::vector<TracedReport> ReadTraceFile(const std::string& path) {
  std::vector<TracedReport> reports;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const std::size_t hexAt = line.find("\"hex\":\"");
    if (hexAt == std::string::npos) continue;
    TracedReport report;
    report.out = line.find("\"dir\":\"out\"") != std::string::npos;
    for (std::size_t at = hexAt + 7; at + 1 < line.size() && line[at] != '"'; at += 2)
      report.bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16)));
    reports.push_back(std::move(report));
  }
  return reports;
}

}  // namespace torq::testing
