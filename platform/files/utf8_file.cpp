/*
 * Passes path and mode straight to fopen; the caller closes the stream.
 */
#include "platform/files/utf8_file.h"

namespace torq {

// A NUL inside path ends the name there.
std::FILE* OpenUtf8File(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace torq
