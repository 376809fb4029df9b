/*
 * Builds the envelope, error object and version value shared by the commands' JSON output.
 * ErrorJson goes through Contract, so failures carry the same leading members as results.
 */
#include "tools/torqctl/json_contract.h"

#include <cstdio>

namespace torq::torqctl {

using nlohmann::ordered_json;

ordered_json Contract(const std::string& command, const ordered_json& body) {
  ordered_json object = {{"schema", kJsonSchemaVersion}, {"command", command}};
  // A body key named "schema" or "command" would replace the value set above, so bodies must not
  // use them.
  for (const auto& [key, value] : body.items()) object[key] = value;
  return object;
}

const char* ErrorCodeName(ExitCode code) {
  switch (code) {
    case ExitCode::Done: return "done";
    case ExitCode::Failed: return "failed";
    case ExitCode::Usage: return "usage";
    case ExitCode::NoController: return "no-controller";
    case ExitCode::NoPermission: return "no-permission";
    case ExitCode::Busy: return "busy";
  }
  // Reached only by a value outside the cases above.
  return "failed";
}

ordered_json ErrorJson(const std::string& command, const Outcome& outcome) {
  return Contract(command.empty() ? "torqctl" : command, {{"error",
                                                           {{"code", ErrorCodeName(outcome.code)},
                                                            {"message", outcome.error},
                                                            {"exit", static_cast<int>(outcome.code)}}}});
}

ordered_json VersionJson(std::uint16_t version) {
  char text[16];
  // Each byte is printed in hexadecimal, the low one padded to two digits: 0x0105 gives "1.05".
  std::snprintf(text, sizeof text, "%X.%02X", static_cast<unsigned>(version >> 8),
                static_cast<unsigned>(version & 0xFF));
  return {{"value", version}, {"text", text}};
}

}  // namespace torq::torqctl
