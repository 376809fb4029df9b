// The editor pages: a left press on a slot opens the page of the slot's feature, a panel of
// controls over the lower left of the main screen with a confirm tick and a cancel cross.
// Confirming copies the page's controls into the slot's part of the live record; cancelling
// leaves the record alone. Nothing is sent to the controller from a page.
//
// Each feature binds four page members: a builder (which starts with BuildPageBase), a
// render step, an apply step and an optional input hook. Until a feature's own page is
// registered, its page is the bare skeleton: the title, confirm and cancel.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace torq {

class UIBase;
class UICheck;
class UIPanel;
class UISlider;

constexpr int PAGE_SLIDERS = 4;
constexpr int PAGE_CHECKS = 12;

// The confirm and cancel buttons of every page (their userData: 0 confirm, 1 cancel).
constexpr std::int32_t PAGE_BUTTON_CONFIRM = 0;
constexpr std::int32_t PAGE_BUTTON_CANCEL = 1;

inline constexpr const char* kUnknownAppType = "Unknown app type";

struct PageMembers {
  void (*build)() = nullptr;   // adds the page's widgets to editorPanel after BuildPageBase
  void (*render)() = nullptr;  // the page's own drawing under its widgets
  void (*apply)() = nullptr;   // copies the controls into the record on confirm
  void (*inputHook)(int buttons, int x, int y) = nullptr;  // frames no widget took
};

struct EditorState {
  int editFeature = 0;  // feature of the open page (featureCode - 200)
  int editSlot = 0;     // slot being edited
  std::unique_ptr<UIPanel> editorPanel;  // none when no page is open
  std::array<UISlider*, PAGE_SLIDERS> pageSliders{};  // valid while editorPanel lives
  std::array<UICheck*, PAGE_CHECKS> pageChecks{};

  EditorState();
  ~EditorState();
};

[[nodiscard]] EditorState& Editor();
// Closes any page and forgets the registered pages (tests).
void ResetEditorState();

// Binds a feature (0..9) to its page; a later call replaces the earlier one.
void RegisterPage(int feature, const PageMembers& members);

// Called on every page close, confirmed or not: the custom picture editor drops a picture
// that was loaded but never applied. Empty until that editor installs it.
void SetPageClosedHook(void (*hook)());

// Opens the page of `feature` for `slot`: disables actionPanel, enters STATE_EDITING_APP
// and builds the page. A feature outside 0..9 gets the message "Unknown app type", no page,
// and the screen stays in (or returns to) STATE_WORKING with actionPanel enabled.
void OpenPage(int slot, int feature);

// The skeleton every page starts with: editorPanel with the confirm and cancel buttons.
void BuildPageBase();

// Callback of the confirm and cancel buttons. Applies on confirm, then returns to the main
// screen; PageInput deletes the page after the dispatch that called this.
void OnPageButton(UIBase* button, std::int32_t event, std::int32_t userData);

// The input of STATE_EDITING_APP with the frame's mouse sample.
void PageInput(int buttons, int x, int y, int wheel);

// The drawing of STATE_EDITING_APP, after the main screen.
void PageRender();

// Deletes the page's panel and widgets, if any (shutdown, and a page the controller's
// removal left behind).
void DestroyEditorPanel();

}  // namespace torq
