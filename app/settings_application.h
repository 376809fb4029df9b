// Applying the fetched settings document to the program: the download and support pages,
// and the newer-version prompt.
#pragma once

namespace torq {

struct SettingsDocumentState;
struct ShellState;

// Reads the stored document; when it is sound, sets the shell's download and support
// addresses (a missing element empties one) and raises the newer-version prompt when it
// names a newer version. A document with any error changes nothing.
void ApplySettingsDocument(SettingsDocumentState& settings, ShellState& shell);

}  // namespace torq
