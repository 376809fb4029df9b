// The reports of a trace the scenario runner dumped (dump-trace): one JSON object a line
// with the direction and the report as hex, report id first.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!entry.is_object() || !entry.contains("hex") || !entry["hex"].is_string()) continue;
    TracedReport report;
    report.out = entry.value("dir", "") == "out";
    const std::string hex = entry["hex"];
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
      report.bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
    reports.push_back(std::move(report));
  }
  return reports;
}

}  // namespace torq::testing
