// Asking the player at the terminal before torqctl changes the controller, with the
// window's own questions.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace torq::torqctl {

enum class Confirmation { Yes, No, NoTerminal, Interrupted };

// Prints question and "[y/N]" on standard error and reads one answer line from standard
// input; Ctrl-C (interrupted) ends the wait.
[[nodiscard]] Confirmation AskToConfirm(const std::string& question, const std::atomic<bool>& interrupted);

[[nodiscard]] std::string FirmwareQuestion(std::uint16_t reported, std::uint16_t carried);
[[nodiscard]] std::string ResetQuestion();

}  // namespace torq::torqctl
