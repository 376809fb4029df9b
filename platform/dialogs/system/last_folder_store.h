// The folder the player last chose a file in, kept between runs so that the next chooser opens
// there instead of in whatever folder the program was started from.
#pragma once

#include <optional>
#include <string>

namespace torq {

class LastFolderStore {
 public:
  // `file` holds the folder as one line.
  explicit LastFolderStore(std::string file) : file_(std::move(file)) {}

  // The remembered folder, if one is stored and it is still an existing folder.
  [[nodiscard]] std::optional<std::string> Load() const;
  // Remembers the folder of `chosenFile` (an absolute path); false when it cannot be written.
  [[nodiscard]] bool Remember(const std::string& chosenFile) const;

 private:
  std::string file_;
};

// "$XDG_CONFIG_HOME/<program>/last-folder", or "$HOME/.config/<program>/last-folder" when
// XDG_CONFIG_HOME is unset or relative; nullopt without an absolute home either.
[[nodiscard]] std::optional<std::string> LastFolderFile(const char* xdgConfigHome, const char* home,
                                                        const std::string& programName);

}  // namespace torq
