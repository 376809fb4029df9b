// A program's window on an X display, found by its title, and a pump of expose events that
// makes the window present a whole frame on every run of its loop.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace torq::bench {

// Xlib ends the process on an error by default; a window that closes while it is looked at
// or sent events is no reason to.
inline void IgnoreXErrors() {
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
}

// A connection to a display, closed when the object goes.
class XConnection {
 public:
  explicit XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  ~XConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  [[nodiscard]] ::Display* Get() const { return display_; }

 private:
  ::Display* display_;
};

// The first window below `parent` whose title starts with `prefix`.
inline std::optional<Window> FindWindowByTitle(::Display* display, Window parent, const std::string& prefix) {
  char* name = nullptr;
  if (XFetchName(display, parent, &name) != 0 && name != nullptr) {
    const bool match = std::string(name).rfind(prefix, 0) == 0;
    XFree(name);
    if (match) return parent;
  }
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) found = FindWindowByTitle(display, children[i], prefix);
  if (children != nullptr) XFree(children);
  return found;
}

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// Where the window's top left corner is on the screen.
inline ScreenPoint WindowOrigin(::Display* display, Window window) {
  ScreenPoint origin;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &origin.x, &origin.y, &child);
  return origin;
}

// Sends the window an expose event every few milliseconds, from a connection of its own, for
// as long as it lives. A window that presents only what changed presents nothing while its
// picture stands still, and its loop may sleep until an event comes; an exposed window draws
// and presents a whole frame on the next run of its loop. With the pump each run of the loop
// is a present, so the gaps between presents are the gaps between runs of the loop, whatever
// the screen shows.
class ExposePump {
 public:
  ExposePump(const std::string& display, Window window) : thread_([this, display, window] { Run(display, window); }) {}
  ExposePump(const ExposePump&) = delete;
  ExposePump& operator=(const ExposePump&) = delete;
  ~ExposePump() {
    stop_ = true;
    thread_.join();
  }

 private:
  // Four times a 60 Hz frame: every frame finds one waiting.
  static constexpr std::chrono::milliseconds kPeriod{4};

  void Run(const std::string& name, Window window) {
    XConnection connection(name);
    if (connection.Get() == nullptr) return;
    while (!stop_) {
      XEvent event{};
      event.xexpose.type = Expose;
      event.xexpose.display = connection.Get();
      event.xexpose.window = window;
      event.xexpose.width = 1;
      event.xexpose.height = 1;
      XSendEvent(connection.Get(), window, False, ExposureMask, &event);
      XFlush(connection.Get());
      std::this_thread::sleep_for(kPeriod);
    }
  }

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace torq::bench
