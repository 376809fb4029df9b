/*
 * Checks where pictures land and which points they cover, and how a panel passes input, drawing,
 * state changes and deletion on to its children. Probe widgets write what reaches them into a log
 * held by the test, so call order can be compared as a list of strings. The drawing tests use a
 * fixture with a recording engine and a colour atlas, and look at the quads sent as well as the
 * resulting pixels. A panel walks its children from newest to oldest for input and drawing alike,
 * so the newest hears a press first while the oldest is painted last, on top.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/ui_test_atlas.h"
#include "ui/draw.h"
#include "ui/ui_button.h"
#include "ui/ui_panel.h"
#include "ui/ui_slider.h"
#include "ui/ui_sprite.h"

namespace torq {
namespace {

using namespace testing;

using SpritePlacement = UiTest;

// Columns run from 320 to 346, since 320 + 27 = 347 is already out, but rows run from 282 to 282 +
// 30 = 312 inclusive. A picture 30 rows high therefore accepts points on 31 rows.
TEST_F(SpritePlacement, ContainsTakesTheRightEdgeOutAndTheBottomEdgeIn) {
  const UISprite picture(&atlas, RECT_RED, 320, 282);  // 27 x 30
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {
      {319, 282, false}, {320, 281, false}, {347, 300, false}, {347, 312, false}, {346, 313, false},
      {320, 282, true},  {346, 312, true},  {346, 282, true},  {320, 312, true},
  };
  for (const Case& c : cases) EXPECT_EQ(picture.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The size is halved, not the finished coordinate: 27 >> 1 is 13, so the centred left edge is 100
// - 13 = 87, where halving 200 - 27 would give 86. Right and bottom alignment take off the whole
// size: 100 - 27 = 73 and 50 - 30 = 20.
TEST_F(SpritePlacement, AlignmentHalvesOddSizesByShifting) {
  struct Case {
    std::uint32_t align;
    int left, top;
  };
  // 27 x 30 anchored at (100, 50).
  const Case cases[] = {
      {ALIGN_NONE, 100, 50},
      {ALIGN_CENTRE_X, 87, 50},
      {ALIGN_CENTRE_Y, 100, 35},
      {ALIGN_CENTRE_X | ALIGN_CENTRE_Y, 87, 35},
      {ALIGN_RIGHT, 73, 50},
      {ALIGN_BOTTOM, 100, 20},
      {ALIGN_RIGHT | ALIGN_BOTTOM, 73, 20},
      {ALIGN_CENTRE_X | ALIGN_RIGHT, 87, 50},  // centring wins
  };
  for (const Case& c : cases) {
    UISprite picture(&atlas, RECT_RED, 100, 50, c.align);
    EXPECT_EQ(picture.left, c.left) << "align " << c.align;
    EXPECT_EQ(picture.top, c.top) << "align " << c.align;
    // The offset from the anchor must stay the same at negative coordinates, for instance -13 for
    // centred x, so rounding may not depend on the anchor's sign.
    picture.SetPosition(-100, -50);
    EXPECT_EQ(picture.left - (-100), c.left - 100) << "align " << c.align;
    EXPECT_EQ(picture.top - (-50), c.top - 50) << "align " << c.align;
  }
}

// Rectangle -1 means no picture. Its size is 0, so centring shifts nothing and left stays 10.
// Alpha and hidden keep their ordinary values, so neither of them is what holds the quad back.
TEST_F(SpritePlacement, NoPictureHasNoSizeAndDrawsNothing) {
  UISprite none(&atlas, -1, 10, 10, ALIGN_CENTRE_X | ALIGN_CENTRE_Y);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.height, 0);
  EXPECT_EQ(none.left, 10);
  EXPECT_EQ(none.alpha, 1.0f);
  EXPECT_EQ(none.hidden, 0);
  Render([&] { none.Draw(UIDrawContext{&atlas}); });
  EXPECT_TRUE(engine.quads.empty());
}

// A widget that logs what reaches it, for dispatch order and ownership.
class ProbeWidget : public UIBase {
 public:
  // The panel's Add puts its own atlas pointer in front of the arguments it is given, so a widget
  // built through it must accept one first, even if unused.
  ProbeWidget(const UIAtlas*, std::string widgetName, std::vector<std::string>* eventLog, bool takes)
      : name(std::move(widgetName)), log(eventLog), takesEvents(takes) {}
  // The log is borrowed and still written to here, so it has to outlive the panel that owns the
  // widget; the tests declare it first.
  ~ProbeWidget() override { log->push_back("delete " + name); }
  bool HandleInput(std::int32_t event, std::int32_t, std::int32_t) override {
    log->push_back(name + " " + std::to_string(event));
    return takesEvents;
  }
  void Render(const UIDrawContext&) override { log->push_back("draw " + name); }

  std::string name;
  std::vector<std::string>* log;
  bool takesEvents;
};

// Only the oldest child takes the press, so the log shows the whole walk. The number after each
// name is the event value, 1 for a press.
TEST(Panel, InputReachesTheLastAddedFirstAndStopsWhereTaken) {
  std::vector<std::string> log;
  UIPanel panel(nullptr, 0, 0);
  panel.Add<ProbeWidget>("first", &log, true);
  panel.Add<ProbeWidget>("second", &log, false);
  panel.Add<ProbeWidget>("third", &log, false);
  EXPECT_TRUE(panel.DispatchInput(UI_EVENT_PRESS, 0, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"third 1", "second 1", "first 1"}));
  log.clear();
  panel.RenderChildren(255);
  EXPECT_EQ(log, (std::vector<std::string>{"draw third", "draw second", "draw first"}));
}

TEST(Panel, NoTakerMeansFalse) {
  std::vector<std::string> log;
  UIPanel panel(nullptr, 0, 0);
  panel.Add<ProbeWidget>("only", &log, false);
  EXPECT_FALSE(panel.DispatchInput(UI_EVENT_MOVE, 0, 0));
  UIPanel empty(nullptr, 0, 0);
  EXPECT_FALSE(empty.DispatchInput(UI_EVENT_MOVE, 0, 0));
}

// The captured widget stays an ordinary child. When it declines the event, the normal walk starts
// at the newest child and reaches it a second time, hence two entries for one press.
TEST(Panel, CaptureGoesFirstAndIsOfferedAgainWhenItDeclines) {
  std::vector<std::string> log;
  UIPanel panel(nullptr, 0, 0);
  auto* captured = panel.Add<ProbeWidget>("captured", &log, false);
  panel.Add<ProbeWidget>("other", &log, false);
  panel.capture = captured;
  EXPECT_FALSE(panel.DispatchInput(UI_EVENT_PRESS, 0, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"captured 1", "other 1", "captured 1"}));
}

// The inner panel is newer than the outer probe, so its child hears the release first and takes
// it, and the outer probe logs nothing.
TEST(Panel, ChildPanelsAreDispatchedDrawnAndSwitchedThrough) {
  std::vector<std::string> log;
  UIPanel root(nullptr, 0, 0);
  root.Add<ProbeWidget>("outer", &log, false);
  auto* inner = root.Add<UIPanel>(0, 0);
  auto* deep = inner->Add<ProbeWidget>("inner", &log, true);
  EXPECT_TRUE(root.DispatchInput(UI_EVENT_RELEASE, 0, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"inner 3"}));
  log.clear();
  root.RenderChildren(255);
  EXPECT_EQ(log, (std::vector<std::string>{"draw inner", "draw outer"}));
  // The new state goes through the nested panel to its child, while the nested panel's own enabled
  // flag stays true.
  root.SetState(false, true);
  EXPECT_FALSE(deep->enabled);
  EXPECT_TRUE(deep->visible);
  EXPECT_TRUE(inner->enabled);  // a panel's own flags are not used
}

// Deletion also runs newest first, and a nested panel deletes its children when its own turn
// comes, which puts b between c and a. The inner scope ends the panel before the log is read.
TEST(Panel, DeletingThePanelDeletesEveryChild) {
  std::vector<std::string> log;
  {
    auto panel = std::make_unique<UIPanel>(nullptr, 0, 0);
    panel->Add<ProbeWidget>("a", &log, false);
    auto* inner = panel->Add<UIPanel>(0, 0);
    inner->Add<ProbeWidget>("b", &log, false);
    panel->Add<ProbeWidget>("c", &log, false);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"delete c", "delete b", "delete a"}));
}

// If each child's destructor deleted the next one, 200000 children would nest as many calls and
// could exhaust the stack. The children have to be released one after another in a loop.
TEST(Panel, ManyChildrenAreDeletedWithoutDeepRecursion) {
  std::vector<std::string> log;
  {
    UIPanel panel(nullptr, 0, 0);
    for (int i = 0; i < 200000; ++i) panel.AddChild(std::make_unique<UIBase>());
    panel.Add<ProbeWidget>("last", &log, false);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"delete last"}));
}

using PanelDrawing = UiTest;

// The buttons overlap from (110, 110) to (126, 129). The press at (115, 115) goes to the second
// button, yet the same pixel shows the first one's red, because input and drawing share one
// walking order.
TEST_F(PanelDrawing, OverlappingButtonsTheLastAddedTakesThePressTheFirstIsOnTop) {
  UIPanel panel(&atlas, 0, 0);
  int firstClicks = 0;
  int secondClicks = 0;
  auto* first = panel.Add<UIButton>(1, RECT_RED, RECT_GREEN, RECT_BLUE, 100, 100);
  auto* second = panel.Add<UIButton>(2, RECT_CYAN, RECT_MAGENTA, RECT_ORANGE, 110, 110);
  first->callback = [&](UIBase*, std::int32_t, std::int32_t) { ++firstClicks; };
  second->callback = [&](UIBase*, std::int32_t, std::int32_t) { ++secondClicks; };

  EXPECT_TRUE(panel.DispatchInput(UI_EVENT_PRESS, 115, 115));
  EXPECT_TRUE(second->pressed);
  EXPECT_FALSE(first->pressed);
  EXPECT_TRUE(panel.DispatchInput(UI_EVENT_RELEASE, 115, 115));
  EXPECT_EQ(secondClicks, 1);
  EXPECT_EQ(firstClicks, 0);

  Render([&] { panel.RenderChildren(255); });
  EXPECT_EQ(Pixel(115, 115), 0xFFFF0000u);  // the first-added button's rest picture
  EXPECT_EQ(Pixel(130, 135), 0xFF00FFFFu);  // the second shows where the first does not reach
}

// Half of 255 is 127.5, cut to 0x7F in the vertex colour. Red blended at that alpha over black
// comes out near 127, with a tolerance of 2 for blending.
TEST_F(PanelDrawing, DisabledWidgetsDrawAtHalfOpacity) {
  UIPanel panel(&atlas, 0, 0);
  auto* button = panel.Add<UIButton>(1, RECT_RED, RECT_GREEN, RECT_BLUE, 100, 100);
  Render([&] { panel.RenderChildren(255); });
  ASSERT_EQ(engine.quads.size(), 1u);
  EXPECT_EQ(engine.quads[0].v[0].col, 0xFFFFFFFFu);

  panel.SetState(false, true);
  EXPECT_FALSE(button->enabled);
  Render([&] { panel.RenderChildren(255); });
  ASSERT_EQ(engine.quads.size(), 1u);
  for (const hgeVertex& v : engine.quads[0].v) EXPECT_EQ(v.col, 0x7FFFFFFFu);
  EXPECT_NEAR(static_cast<int>((Pixel(110, 110) >> 16) & 0xFF), 127, 2);
  EXPECT_FALSE(panel.DispatchInput(UI_EVENT_PRESS, 110, 110));  // and it takes nothing

  panel.SetState(true, false);
  Render([&] { panel.RenderChildren(255); });
  EXPECT_TRUE(engine.quads.empty());
}

// A widget that keeps every context it is drawn with.
class ContextProbe : public UIBase {
 public:
  explicit ContextProbe(const UIAtlas*) {}
  // Contexts are stored by value, so they can be compared after the frame has ended.
  void Render(const UIDrawContext& context) override { seen.push_back(context); }

  std::vector<UIDrawContext> seen;
};

// An opacity of 51 becomes the factor 51 / 255 = 0.2, and 0.2 of full alpha is 0x33. The probe
// sits in a nested panel and draws nothing, so the button's quad is the only one, while the probe
// shows that atlas and factor arrive one level down.
TEST_F(PanelDrawing, RenderChildrenDrawsFromThePanelsAtlasAtItsOpacity) {
  UIPanel panel(&atlas, 0, 0);
  panel.Add<UIButton>(1, RECT_WHITE, RECT_GREEN, RECT_BLUE, 100, 100);
  auto* probe = panel.Add<UIPanel>(0, 0)->Add<ContextProbe>();

  Render([&] { panel.RenderChildren(51); });
  ASSERT_EQ(engine.quads.size(), 1u);
  for (const hgeVertex& v : engine.quads[0].v) EXPECT_EQ(v.col, 0x33FFFFFFu);  // 0.2 of full
  EXPECT_NEAR(static_cast<int>(Pixel(104, 104) & 0xFF), 51, 2);

  Render([&] { panel.RenderChildren(255); });
  ASSERT_EQ(engine.quads.size(), 1u);
  for (const hgeVertex& v : engine.quads[0].v) EXPECT_EQ(v.col, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(104, 104), 0xFFFFFFFFu);

  ASSERT_EQ(probe->seen.size(), 2u);
  EXPECT_EQ(probe->seen[0].atlas, &atlas);
  EXPECT_FLOAT_EQ(probe->seen[0].alphaFactor, 0.2f);
  EXPECT_EQ(probe->seen[1].atlas, &atlas);
  EXPECT_FLOAT_EQ(probe->seen[1].alphaFactor, 1.0f);
}

// The button is newer and would normally hear events first; the slider's capture on the panel
// overrides that until the release.
TEST_F(PanelDrawing, CapturingSliderGetsEventsBeforeEveryOtherChild) {
  UIPanel panel(&atlas, 0, 0);
  auto* slider = panel.Add<UISlider>(1, RECT_TRACK, RECT_THUMB, 1000, 100, 100, &panel);
  auto* button = panel.Add<UIButton>(2, RECT_RED, RECT_GREEN, RECT_BLUE, 400, 300);
  int clicks = 0;
  button->callback = [&](UIBase*, std::int32_t, std::int32_t) { ++clicks; };

  ASSERT_TRUE(panel.DispatchInput(UI_EVENT_PRESS, 100, 105));  // on the thumb at the left end
  EXPECT_EQ(panel.capture, slider);
  // Far outside the slider and right on the button: the slider still has the press.
  EXPECT_TRUE(panel.DispatchInput(UI_EVENT_PRESS, 410, 310));
  EXPECT_FALSE(button->pressed);
  // The pointer is 410 - 100 = 310 pixels along a track of 220, so the position is held at 220.
  // The value is 999 and not 1000 because the stored float ratio lies just below 1000 / 220.
  EXPECT_EQ(slider->position, 220);
  EXPECT_TRUE(panel.DispatchInput(UI_EVENT_RELEASE, 410, 310));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(panel.capture, nullptr);
  EXPECT_FALSE(slider->dragging);
  EXPECT_EQ(slider->value, 999);
  // After the release the button gets the pointer again.
  EXPECT_TRUE(panel.DispatchInput(UI_EVENT_PRESS, 410, 310));
  EXPECT_TRUE(button->pressed);
}

}  // namespace
}  // namespace torq
