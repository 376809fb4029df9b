/*
 * Opens a C stream from a UTF-8 path by widening path and mode for _wfopen.
 */
#include "platform/files/utf8_file.h"

#include "platform/files/win32/wide_text.h"

namespace torq {

std::FILE* OpenUtf8File(const std::string& path, const char* mode) {
  return _wfopen(WideText(path).c_str(), WideText(mode).c_str());
}

}  // namespace torq
