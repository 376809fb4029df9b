/*
 * Reads a line-based list into entries whose position equals their index, and stops at the first
 * bad line with its path and line number. On such a failure, the entries read before it remain in
 * the list.
 */
#include "tools/assetc/manifest.h"

#include <fstream>
#include <sstream>

namespace torq::assetc {

bool ReadManifest(const std::string& path, std::vector<ManifestEntry>& entries, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot open";
    return false;
  }
  entries.clear();
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Counting \r as blank lets an empty line with Windows line ends pass as empty.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream fields(line);
    ManifestEntry entry;
    if (!(fields >> entry.index >> entry.width >> entry.height)) {
      error = path + ":" + std::to_string(lineNumber) + ": expected index, width and height";
      return false;
    }
    // Takes the rest of the line with its inner spaces; a line that ends after the height gives an
    // empty source.
    std::getline(fields >> std::ws, entry.source);
    while (!entry.source.empty() && (entry.source.back() == '\r' || entry.source.back() == ' ')) {
      entry.source.pop_back();
    }
    // After three entries the next index must be 3, which rejects gaps, duplicates and negative
    // numbers alike.
    if (entry.index != static_cast<int>(entries.size())) {
      error = path + ":" + std::to_string(lineNumber) + ": index " + std::to_string(entry.index) +
              " out of order (expected " + std::to_string(entries.size()) + ")";
      return false;
    }
    if (entry.width <= 0 || entry.height <= 0) {
      error = path + ":" + std::to_string(lineNumber) + ": size must be positive";
      return false;
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace torq::assetc
