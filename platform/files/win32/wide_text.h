// UTF-8, which the program uses for every text and path, to and from the UTF-16 of the
// Windows API. Unpaired surrogates and invalid bytes become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace torq {

[[nodiscard]] std::wstring WideText(std::string_view utf8);
[[nodiscard]] std::string Utf8Text(std::wstring_view wide);

// The text of a GetLastError code, without the trailing line break; "error N" when the
// system has none.
[[nodiscard]] std::string SystemErrorText(unsigned long error);

}  // namespace torq
