// What the torqctl tests share: the built binary run on a virtual controller kept in a
// folder of the test's, and controller flash images made without the tool.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "sim/virtual_controller.h"
#include "tests/support/file_bytes.h"
#include "tests/support/stamped_record.h"
#include "tests/support/temp_dir.h"

namespace torq::torqctl_test {

using nlohmann::json;
using testing::ReadBytes;
using testing::WriteBytes;

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The tool's output with its line ends as "\n" (a Windows build ends them with "\r\n").
inline std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::string lines = text.str();
  for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) lines.erase(at, 1);
  return lines;
}

class Torqctl : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir.path() / "run"); }

  // Runs torqctl in the test's folder, without a terminal, with its own runtime folder.
  RunResult Run(const std::string& arguments) { return RunWithInput(arguments, "/dev/null"); }
  // The same with standard input from a file of the test's folder; `wrapper` goes before the
  // program (a `timeout` command, say).
  RunResult RunWithInput(const std::string& arguments, const std::string& input, const std::string& wrapper = "") {
    // TORQCTL_UNDER_TEST names another build of the tool to run instead of this build's
    // (the Windows build's, through a script that starts it under Wine).
    const char* underTest = std::getenv("TORQCTL_UNDER_TEST");
    const std::string binary = underTest != nullptr && underTest[0] != '\0' ? underTest : TORQCTL_BINARY;
    const std::string command = "cd '" + dir.path().string() + "' && XDG_RUNTIME_DIR='" + dir.File("run") +
                                "' XDG_STATE_HOME='" + dir.File("state") + "' " + wrapper + "'" + binary + "' " +
                                arguments + " >out.txt 2>err.txt <'" + input + "'";
    const int status = std::system(command.c_str());
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(dir.File("out.txt"));
    result.err = ReadText(dir.File("err.txt"));
    return result;
  }
  RunResult RunVirtual(const std::string& arguments) { return Run("--virtual D " + arguments); }
  // The same, stopped with SIGTERM after `seconds` and killed 3 s later should it not end:
  // 124 (stopped) or 137 (killed) then.
  RunResult RunVirtualWithin(int seconds, const std::string& arguments) {
    return RunWithInput("--virtual D " + arguments, "/dev/null", "timeout -k 3 " + std::to_string(seconds) + " ");
  }

  [[nodiscard]] std::string FlashPath() const { return (dir.path() / "D" / "controller.flash").string(); }
  [[nodiscard]] std::vector<std::uint8_t> Flash() const { return ReadBytes(FlashPath()); }
  [[nodiscard]] std::vector<std::uint8_t> StoredRecord() const {
    const std::vector<std::uint8_t> flash = Flash();
    if (flash.size() != kVirtualFlashSize) return {};
    return {flash.begin() + CONFIG_RECORD_ADDRESS, flash.begin() + CONFIG_RECORD_ADDRESS + CONFIG_RECORD_SIZE};
  }

  json InfoJson() {
    const RunResult info = RunVirtual("info --json");
    EXPECT_EQ(info.exitCode, 0) << info.err;
    return json::parse(info.out, nullptr, false);
  }

  testing::TempDir dir{"torqctl"};
};

// A controller's flash: firmware `version` (with its header, an application installed by
// this tool's update; without it, a controller left in its boot program), `record` stored as
// a write leaves it, and the combo block.
inline std::vector<std::uint8_t> ControllerFlash(std::uint16_t version, bool withHeader, ConfigurationRecord record,
                                                 const std::array<std::uint8_t, COMBO_BLOCK_SIZE>& comboBlock = {}) {
  std::vector<std::uint8_t> flash(kVirtualFlashSize, 0xFF);
  const FirmwareImageBytes image = BuildFirmwareImage(version);
  const std::size_t skipped = withHeader ? 0 : FIRMWARE_HEADER_SIZE;
  std::copy(image.begin() + skipped, image.end(), flash.begin() + FIRMWARE_FLASH_ADDRESS + skipped);
  record.SetFirmwareVersion(version);
  const ConfigurationRecord stored = testing::StampedAsWritten(record);
  std::copy(stored.Bytes().begin(), stored.Bytes().end(), flash.begin() + CONFIG_RECORD_ADDRESS);
  std::copy(comboBlock.begin(), comboBlock.end(), flash.begin() + COMBO_BLOCK_ADDRESS);
  return flash;
}

inline std::vector<std::uint8_t> OldControllerFlash(bool withHeader) {
  return ControllerFlash(0x0232, withHeader, DefaultRecord());
}

}  // namespace torq::torqctl_test
