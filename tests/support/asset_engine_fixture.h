// A headless engine for the asset tests, with the embedded atlas loaded as a texture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "assets/atlas_rects.h"
#include "assets/embedded_assets.h"
#include "platform/engine/headless/headless_engine.h"
#include "tests/support/temp_dir.h"

namespace torq::test {

class AssetEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetLogDirectory(logDir_.path().string());
    engine.System_SetState(HGE_LOGFILE, "assets-test.log");
    ASSERT_TRUE(engine.System_Initiate(false));
  }
  void TearDown() override { engine.System_Shutdown(); }

  // The embedded file, failing the test when it is missing.
  std::span<const std::uint8_t> Embedded(const char* name) {
    const auto bytes = assets::Find(name);
    EXPECT_FALSE(bytes.empty()) << name << " is not embedded";
    return bytes;
  }

 private:
  torq::testing::TempDir logDir_{"torq-assets-test"};  // made before the engine that logs into it

 protected:
  HeadlessEngine engine;
};

}  // namespace torq::test
