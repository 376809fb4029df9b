// Message box texts on one line, for standard error.
#pragma once

#include <string>

namespace torq::torqctl {

// The text with its line breaks gone: a break (with any blank lines) becomes ": ", other
// runs of spaces one space.
[[nodiscard]] std::string OneLine(const std::string& text);

}  // namespace torq::torqctl
