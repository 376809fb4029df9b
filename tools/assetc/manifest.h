// The atlas manifest: one line per rectangle, "index width height source [parameters]".
// Blank lines and lines starting with '#' are comments.
#pragma once

#include <string>
#include <vector>

namespace torq::assetc {

struct ManifestEntry {
  int index = 0;
  int width = 0;
  int height = 0;
  std::string source;  // the rest of the line: template name and its parameters
};

// Reads the manifest; the entries must be the indices 0..n-1 in order, each with a
// positive size.
[[nodiscard]] bool ReadManifest(const std::string& path, std::vector<ManifestEntry>& entries, std::string& error);

}  // namespace torq::assetc
