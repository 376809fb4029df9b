// Writes the C++ source that carries files inside the program: each file is pulled into
// read-only data by the assembler (.incbin), which keeps megabytes of pictures out of the
// compiler's parser, and a sorted name table serves assets::Find.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace torq::assetc {

// `files` pairs an embedded name with the path of its bytes.
[[nodiscard]] bool WriteEmbedSource(const std::string& outputPath,
                                    std::vector<std::pair<std::string, std::string>> files, std::string& error);

}  // namespace torq::assetc
