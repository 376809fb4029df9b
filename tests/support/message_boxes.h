// The texts of the message boxes scripted dialogs have shown, in order: what most tests of a
// box check, without the file choosers and the opened addresses the dialogs also record.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/scripted/scripted_dialogs.h"

namespace torq::testing {

[[nodiscard]] inline std::vector<std::string> MessageBoxTexts(const ScriptedDialogs& dialogs) {
  std::vector<std::string> texts;
  for (const DialogCall& call : dialogs.Calls())
    if (call.kind == DialogCall::Kind::Message) texts.push_back(call.text);
  return texts;
}

}  // namespace torq::testing
