// The sub-commands of torq_assetc; each takes the arguments after its name.
#pragma once

#include <string>
#include <vector>

namespace torq::assetc {

// A false return makes main print the error text after the command's name and exit with status 1,
// so a failing command must fill it in. The args start after the command's name, so args[0] is its
// first real argument.
[[nodiscard]] bool RunFontCommand(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] bool RunGlyphSetCommand(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] bool RunAtlasCommand(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] bool RunRgbaCommand(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] bool RunRgb565Command(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] bool RunMeasureCommand(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] bool RunEmbedCommand(const std::vector<std::string>& args, std::string& error);

}  // namespace torq::assetc
