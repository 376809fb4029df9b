// The headless frame loop: callback order, how the loop ends, injected input, the virtual
// window, and screenshots.
#include <gtest/gtest.h>

#include <string>

#include "engine_test_support.h"
#include "platform/engine/engine_factory.h"
#include "platform/engine/image/image_codec.h"

namespace torq::test {
namespace {

using FrameLoopTest = HeadlessEngineTest;

// Each callback adds its letter, so the string records the order. The frame function returns true
// on its third call, and that frame still counts although it is not drawn.
TEST_F(FrameLoopTest, DriverThenFrameThenRenderUntilTheFrameFunctionStops) {
  std::string calls;
  int frames = 0;
  engine.SetFrameDriver([&] {
    calls += 'd';
    return true;
  });
  engine.System_SetState(HGE_FRAMEFUNC, [&] {
    calls += 'f';
    return ++frames == 3;
  });
  engine.System_SetState(HGE_RENDERFUNC, [&] {
    calls += 'r';
    return false;
  });
  EXPECT_TRUE(engine.System_Start());
  EXPECT_EQ(calls, "dfrdfrdf");  // no drawing after the frame that asked to stop
  EXPECT_EQ(engine.FrameCount(), 3);
  EXPECT_TRUE(engine.Stopped());
  // A stopped engine refuses to run further frames.
  EXPECT_FALSE(engine.RunFrames(1));
}

// The driver returns true twice and false on its third call, so it is called three times for two
// frames; the refused frame is not counted.
TEST_F(FrameLoopTest, DriverEndsTheLoopBeforeTheNextFrame) {
  int driverCalls = 0;
  engine.SetFrameDriver([&] { return ++driverCalls <= 2; });
  engine.System_SetState(HGE_FRAMEFUNC, [] { return false; });
  EXPECT_TRUE(engine.System_Start());
  EXPECT_EQ(driverCalls, 3);
  EXPECT_EQ(engine.FrameCount(), 2);
}

// Each half lacks one condition: the fixture's engine is initiated but has no frame function,
// while idle has the function but was never initiated.
TEST_F(FrameLoopTest, StartNeedsAFrameFunctionAndAnInitiatedEngine) {
  EXPECT_FALSE(engine.System_Start());
  HeadlessEngine idle;
  idle.System_SetState(HGE_FRAMEFUNC, [] { return true; });
  EXPECT_FALSE(idle.System_Start());
  EXPECT_FALSE(idle.RunFrames(1));
}

// The frame function takes one snapshot of the input per frame, and the checks run afterwards on
// the four snapshots. Input is injected between the RunFrames calls, so each snapshot shows what
// the frame itself could see.
TEST_F(FrameLoopTest, KeyAndWheelLastOneFramePointerAndButtonsStay) {
  struct Seen {
    int key, wheel;
    bool over, left, right;
    float x, y;
  };
  std::vector<Seen> seen;
  engine.System_SetState(HGE_FRAMEFUNC, [&] {
    Seen s{engine.Input_GetKey(),
           engine.Input_GetMouseWheel(),
           engine.Input_IsMouseOver(),
           engine.Input_GetKeyState(HGEK_LBUTTON),
           engine.Input_GetKeyState(HGEK_RBUTTON),
           0,
           0};
    engine.Input_GetMousePos(&s.x, &s.y);
    seen.push_back(s);
    return false;
  });
  engine.SetMousePosition(12.75f, 30);
  engine.SetButtons(true, false);
  engine.PressKey(HGEK_ESCAPE);
  engine.SetWheel(-2);
  // Two frames run on one injection: the first must see the key and wheel, the second must find
  // both back at 0 while pointer and button remain.
  ASSERT_TRUE(engine.RunFrames(2));
  engine.SetMouseOutside();
  engine.SetButtons(false, true);
  ASSERT_TRUE(engine.RunFrames(1));
  // The window is 1024 wide, so the columns inside it are 0 to 1023.
  engine.SetMousePosition(1024, 10);  // one past the right edge
  ASSERT_TRUE(engine.RunFrames(1));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].key, HGEK_ESCAPE);
  EXPECT_EQ(seen[0].wheel, -2);
  EXPECT_TRUE(seen[0].over);
  EXPECT_TRUE(seen[0].left);
  EXPECT_FALSE(seen[0].right);
  EXPECT_EQ(seen[0].x, 12.75f);
  EXPECT_EQ(seen[0].y, 30);
  EXPECT_EQ(seen[1].key, 0);
  EXPECT_EQ(seen[1].wheel, 0);
  EXPECT_TRUE(seen[1].over);
  EXPECT_TRUE(seen[1].left);
  EXPECT_FALSE(seen[2].over);
  EXPECT_TRUE(seen[2].right);
  EXPECT_FALSE(seen[3].over);
  EXPECT_EQ(engine.Input_GetKey(), 0);  // outside a frame nothing is pressed
}

TEST_F(FrameLoopTest, WindowMovesOnTheVirtualScreenAndTheCursorWithIt) {
  int left = 0, top = 0, width = 0, height = 0;
  engine.Window_GetRect(left, top, width, height);
  EXPECT_EQ(left, HeadlessEngine::kInitialLeft);
  EXPECT_EQ(top, HeadlessEngine::kInitialTop);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 600);
  engine.Window_Move(100, -20, 1024, 600);
  // The fraction is cut off and not rounded: 100 + 50.9 gives 150, and -20 + 10 gives -10.
  engine.SetMousePosition(50.9f, 10);
  int x = 0, y = 0;
  engine.Input_GetCursorScreenPos(x, y);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, -10);
  engine.SetMouseOutside();  // the pointer's last place still counts
  engine.Input_GetCursorScreenPos(x, y);
  EXPECT_EQ(x, 150);
  engine.Window_GetRect(left, top, width, height);
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, -20);
  EXPECT_FALSE(engine.IsMinimised());
  engine.Window_Minimise();
  EXPECT_TRUE(engine.IsMinimised());
  // An initiated headless engine reports a window handle other than 0, though its window is
  // virtual.
  EXPECT_NE(engine.System_GetState(HGE_HWND), 0u);
}

TEST_F(FrameLoopTest, ScreenshotHoldsTheLastFrame) {
  engine.System_SetState(HGE_FRAMEFUNC, [] { return false; });
  engine.System_SetState(HGE_RENDERFUNC, [&] {
    engine.Gfx_BeginScene();
    engine.Gfx_Clear(0xFF101820);
    // Both lines end one past the last pixel, at 1024 and 600, so they reach the edge even if the
    // end point is left out, as RasterLine does. They cross at (1023, 599).
    engine.Gfx_RenderLine(0, 599, 1024, 599, 0xFFFFFF00);
    engine.Gfx_RenderLine(1023, 0, 1023, 600, 0xFF00FFFF);
    engine.Gfx_EndScene();
    return false;
  });
  ASSERT_TRUE(engine.RunFrames(1));
  const std::string path = dir.File("shot.png");
  ASSERT_TRUE(engine.SaveScreenshot(path));
  // A second engine, not initiated, reads the file back, so the pixels come from the file and not
  // from the state of the engine that drew them.
  HeadlessEngine reader;
  const HTEXTURE shot = reader.Texture_Load(path.c_str());
  ASSERT_NE(shot, 0u);
  ASSERT_EQ(reader.Texture_GetWidth(shot), 1024);
  ASSERT_EQ(reader.Texture_GetHeight(shot), 600);
  const std::uint32_t* pixels = reader.Texture_Lock(shot);
  // Samples the background, each line and their crossing. The index takes rows to be 1024 pixels
  // long, which the width check above ensures.
  for (const auto& [x, y] : {std::pair{0, 0}, {500, 599}, {1023, 300}, {1023, 599}, {512, 300}}) {
    EXPECT_EQ(pixels[y * 1024 + x], engine.PixelAt(x, y)) << x << "," << y;
  }
  // The fixed colours show that the lines were really drawn; the comparison alone would also pass
  // if both pictures were blank.
  EXPECT_EQ(engine.PixelAt(500, 599), 0xFFFFFF00u);
  EXPECT_EQ(engine.PixelAt(1023, 300), 0xFF00FFFFu);
  // Missing folders are not created; saving fails and returns false.
  EXPECT_FALSE(engine.SaveScreenshot(dir.File("no/such/folder/shot.png")));
}

// Any version but HGE_VERSION gives a null pointer.
TEST(EngineFactory, MakesTheWindowEngineOnlyForItsVersion) {
  EXPECT_EQ(hgeCreate(0x170), nullptr);
  EXPECT_EQ(hgeCreate(0x181), nullptr);
  const std::unique_ptr<Engine> engine = hgeCreate(HGE_VERSION);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->System_GetState(HGE_HWND), 0u);  // no window before System_Initiate
  // The unique_ptr still owns the engine after this call and destroys it at the end of the scope.
  engine->Release();
}

}  // namespace
}  // namespace torq::test
