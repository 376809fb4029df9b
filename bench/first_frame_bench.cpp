// How long the real window stays black after the program starts, and how long the program
// takes to end when asked to, with the network or the controller slow.
//
// Each case starts the program in a real window on a private Xvfb display with a black
// screen, reads the screen every 2 ms until the program's 1024 x 600 window shows a picture
// (first_frame_s, from the start of the process), waits a second, asks it to end as the
// desktop does (SIGTERM) and times that (exit_s):
//   silent_settings_server  torq-demo with a settings server that accepts and never answers;
//   silent_name_server      torq-demo with a settings address whose name lookup never gets an
//                           answer (its own user, mount and network namespace, where
//                           /etc/resolv.conf names a local name server that never answers);
//   demo                    torq-demo as scripts/demo.sh opens it: the virtual controller on
//                           its real-time link, no settings server.
// Skipped without Xvfb (or, for the name server, without user namespaces).
// SettingsFetch/silent_name_server: how long the fetch itself takes to give up there
// (fetch_ended_s, the headless runner waiting for it).
//
//   cmake --build build --target first_frame_bench torq-demo
//   ./build/bench/first_frame_bench
// TORQ_BENCH_DEMO names another torq-demo to measure (an older build).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/window_process.h"

namespace {

using torq::bench::BinaryPath;
using torq::bench::Child;
using torq::bench::OneTimedRun;
using torq::bench::RunRegisteredBenchmarks;
using torq::bench::VirtualDisplay;

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 600;
constexpr auto kGiveUp = std::chrono::seconds(30);
constexpr const char* kNoSettingsServer = "http://127.0.0.1:9/none.xml";
// Under .test, which no real name server answers for; here no name server answers at all.
constexpr const char* kUnresolvedSettingsUrl = "http://settings.torq-bench.test/settings.xml";

// An X error (a window that went away between two requests) is not a reason to end.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Reads the screen of a display: does a mapped 1024 x 600 window show anything but black?
class ScreenReader {
 public:
  explicit ScreenReader(const std::string& name) : display_(XOpenDisplay(name.c_str()), &XCloseDisplay) {
    XSetErrorHandler(&IgnoreXError);
  }
  [[nodiscard]] bool Open() const { return display_ != nullptr; }

  [[nodiscard]] bool WindowShowsPicture() {
    Display* display = display_.get();
    const Window root = DefaultRootWindow(display);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
      if (attributes.map_state != IsViewable || attributes.width != kWindowWidth ||
          attributes.height != kWindowHeight) {
        continue;
      }
      shown = ShowsPicture(root, attributes.x, attributes.y);
    }
    if (children != nullptr) XFree(children);
    return shown;
  }

 private:
  // More than 1 % of the window's pixels not black: every screen of the program is.
  bool ShowsPicture(Window root, int x, int y) {
    XImage* image = XGetImage(display_.get(), root, x, y, kWindowWidth, kWindowHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    long lit = 0;
    for (int row = 0; row < kWindowHeight; row += 4) {
      for (int column = 0; column < kWindowWidth; column += 4) {
        if ((XGetPixel(image, column, row) & 0xFFFFFFu) != 0) ++lit;
      }
    }
    XDestroyImage(image);
    return lit * 100 > (kWindowWidth / 4) * (kWindowHeight / 4);
  }

  std::unique_ptr<Display, decltype(&XCloseDisplay)> display_;
};

// A TCP port on 127.0.0.1 that completes every connection (the kernel's backlog does) and
// never says a word: a settings server that accepts and never answers.
class SilentServer {
 public:
  SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() {
    if (socket_ >= 0) ::close(socket_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/settings.xml"; }
  [[nodiscard]] bool Running() const { return port_ != 0; }

 private:
  int socket_;
  int port_ = 0;
};

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

// Starts argv in a user, mount and network namespace of its own whose /etc/resolv.conf names
// 127.0.0.1, where a UDP socket (inherited by the program, never read) takes the queries and
// never answers. Everything is prepared before the fork; the child only makes system calls.
// The child's process id, or -1.
pid_t StartWithSilentNameServer(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                const std::string& resolvConf) {
  if (!WriteText(resolvConf, "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n")) return -1;
  const std::string uidMap = "0 " + std::to_string(::getuid()) + " 1";
  const std::string gidMap = "0 " + std::to_string(::getgid()) + " 1";
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> fullEnvironment(environment);
  for (char** entry = environ; *entry != nullptr; ++entry) fullEnvironment.emplace_back(*entry);
  std::vector<char*> env;
  for (const std::string& e : fullEnvironment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid != 0) return pid;

  const auto writeFile = [](const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY);
    const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return ok;
  };
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) ::_exit(90);
  if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", uidMap) ||
      !writeFile("/proc/self/gid_map", gidMap)) {
    ::_exit(91);
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
    ::_exit(92);
  }
  // The new network namespace has only a loopback device, and it is down.
  const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq loopback{};
  std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
  loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
  if (control < 0 || ::ioctl(control, SIOCSIFFLAGS, &loopback) != 0) ::_exit(93);
  const int nameServer = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (nameServer < 0 || ::bind(nameServer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(94);
  ::execve(args[0], args.data(), env.data());
  ::_exit(95);
}

enum class Network { SilentSettingsServer, SilentNameServer, NoSettingsServer };

void FirstFrame(benchmark::State& state, const std::string& demo, Network network) {
  VirtualDisplay display(true);
  if (display.Display().empty()) {
    state.SkipWithError("Xvfb is not installed or did not start");
    return;
  }
  const std::vector<std::string> environment{"DISPLAY=" + display.Display(), "SDL_AUDIODRIVER=dummy"};
  const std::filesystem::path resolvConf =
      std::filesystem::temp_directory_path() / ("torq-first-frame-resolv-" + std::to_string(::getpid()));
  SilentServer server;
  for (auto _ : state) {
    ScreenReader screen(display.Display());
    if (!screen.Open() || !server.Running()) {
      state.SkipWithError("the display or the silent server could not be opened");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    std::optional<Child> program;
    switch (network) {
      case Network::SilentSettingsServer:
        program.emplace(std::vector<std::string>{demo, "--settings-url", server.Url()}, environment);
        break;
      case Network::SilentNameServer:
        if (const pid_t pid = StartWithSilentNameServer({demo, "--settings-url", kUnresolvedSettingsUrl}, environment,
                                                        resolvConf.string());
            pid > 0) {
          program.emplace(pid);
        }
        break;
      case Network::NoSettingsServer:
        program.emplace(std::vector<std::string>{demo, "--settings-url", kNoSettingsServer}, environment);
        break;
    }
    if (!program) {
      state.SkipWithError("the program could not be started");
      break;
    }
    std::optional<double> firstFrame;
    while (std::chrono::steady_clock::now() - start < kGiveUp) {
      if (screen.WindowShowsPicture()) {
        firstFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!firstFrame) {
      state.SkipWithError("the window showed no picture");
      break;
    }
    // A second in, the fetch is still hanging in both silent cases.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto ended = program->Terminate(std::chrono::seconds(20));
    state.SetIterationTime(*firstFrame);
    state.counters["first_frame_s"] = *firstFrame;
    state.counters["exit_s"] = ended ? ended->count() : -1.0;
  }
  std::filesystem::remove(resolvConf);
}

// How long the fetch itself takes to give up on a name server that never answers: the
// scenario runner waits for it (wait-settings) and ends; the run's wall time.
void FetchGivesUp(benchmark::State& state, const std::string& demo) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("torq-fetch-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string script = (folder / "wait.txt").string();
  if (!WriteText(script, "wait-settings\n")) {
    state.SkipWithError("cannot write the script");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid =
        StartWithSilentNameServer({demo, "--headless", "--script", script, "--transcript",
                                   (folder / "wait.jsonl").string(), "--settings-url", kUnresolvedSettingsUrl},
                                  {"SDL_AUDIODRIVER=dummy"}, (folder / "resolv.conf").string());
    if (pid <= 0) {
      state.SkipWithError("the program could not be started");
      break;
    }
    Child runner(pid);
    if (runner.Wait() != 0) {
      state.SkipWithError("the run failed (no user namespaces, or a runner without wait-settings)");
      break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["fetch_ended_s"] = seconds;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string demo = BinaryPath("TORQ_BENCH_DEMO", TORQ_DEMO_BINARY);
  const struct {
    const char* name;
    Network network;
  } cases[] = {
      {"FirstFrame/silent_settings_server", Network::SilentSettingsServer},
      {"FirstFrame/silent_name_server", Network::SilentNameServer},
      {"FirstFrame/demo", Network::NoSettingsServer},
  };
  for (const auto& c : cases) {
    OneTimedRun(benchmark::RegisterBenchmark(c.name, FirstFrame, demo, c.network), benchmark::kMillisecond);
  }
  OneTimedRun(benchmark::RegisterBenchmark("SettingsFetch/silent_name_server", FetchGivesUp, demo),
              benchmark::kMillisecond);
  return RunRegisteredBenchmarks(argc, argv);
}
