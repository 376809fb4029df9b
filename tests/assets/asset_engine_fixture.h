// A headless engine for the asset tests, with the embedded atlas loaded as a texture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "assets/atlas_rects.h"
#include "assets/embedded_assets.h"
#include "platform/engine/headless/headless_engine.h"

namespace torq::test {

class AssetEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logDir_ = std::filesystem::temp_directory_path() /
              ("torq-assets-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(logDir_);
    engine.SetLogDirectory(logDir_.string());
    engine.System_SetState(HGE_LOGFILE, "assets-test.log");
    ASSERT_TRUE(engine.System_Initiate(false));
  }
  void TearDown() override {
    engine.System_Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(logDir_, ignored);
  }

  // The embedded file, failing the test when it is missing.
  std::span<const std::uint8_t> Embedded(const char* name) {
    const auto bytes = assets::Find(name);
    EXPECT_FALSE(bytes.empty()) << name << " is not embedded";
    return bytes;
  }

  HeadlessEngine engine;

 private:
  std::filesystem::path logDir_;
};

}  // namespace torq::test
