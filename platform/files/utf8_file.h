// Opening a file named by a UTF-8 path with the C library's streams. POSIX systems take the
// bytes as they are; Windows' narrow fopen reads them in the local code page, so a name
// outside it (a user name with an accent in the folder) needs the wide call there.
#pragma once

#include <cstdio>
#include <string>

namespace torq {

// std::fopen(path, mode) for a UTF-8 path; nullptr when it cannot be opened.
[[nodiscard]] std::FILE* OpenUtf8File(const std::string& path, const char* mode);

}  // namespace torq
