// A preloaded library (LD_PRELOAD) that records, from outside the program's own frame code,
// every picture the window hands to the window system and every time its loop goes to sleep
// because nothing moves. It appends one line per event to the file named by
// TORQ_PRESENT_LOG (nothing is recorded without it):
//   P <ns> <hash>   a present: SDL_UpdateWindowSurface(Rects) or SDL_RenderPresent returned;
//                   ns on CLOCK_MONOTONIC, hash of the window's whole surface after it
//   R <ns>          the loop waits for events (SDL_WaitEventTimeout, SDL_WaitEvent): the program
//                   is at rest
// The hash lets a benchmark tell when a flow's last picture first reached the screen.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int LogFile() {
  static const int file = [] {
    const char* path = std::getenv("TORQ_PRESENT_LOG");
    return path != nullptr && path[0] != '\0' ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }();
  return file;
}

long long MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// One write per line: appends from several threads never interleave.
void WriteLine(const char* line, int length) {
  if (const int file = LogFile(); file >= 0 && length > 0) (void)!::write(file, line, static_cast<size_t>(length));
}

// FNV-1a over 64-bit words: about a third of a millisecond for the 1024 x 600 window.
std::uint64_t SurfaceHash(SDL_Window* window) {
  using GetSurface = SDL_Surface* (*)(SDL_Window*);
  static const auto getSurface = reinterpret_cast<GetSurface>(::dlsym(RTLD_NEXT, "SDL_GetWindowSurface"));
  SDL_Surface* surface = getSurface != nullptr && window != nullptr ? getSurface(window) : nullptr;
  if (surface == nullptr || surface->pixels == nullptr) return 0;
  std::uint64_t hash = 14695981039346656037ULL;
  const auto* bytes = static_cast<const unsigned char*>(surface->pixels);
  const std::size_t rowBytes = static_cast<std::size_t>(surface->w) * surface->format->BytesPerPixel;
  for (int y = 0; y < surface->h; ++y) {
    const unsigned char* row = bytes + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    for (std::size_t x = 0; x + 8 <= rowBytes; x += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, row + x, sizeof word);
      hash = (hash ^ word) * 1099511628211ULL;
    }
  }
  return hash;
}

void RecordPresent(SDL_Window* window) {
  if (LogFile() < 0) return;
  char line[64];
  const std::uint64_t hash = SurfaceHash(window);
  WriteLine(line, std::snprintf(line, sizeof line, "P %lld %016llx\n", MonotonicNanoseconds(),
                                static_cast<unsigned long long>(hash)));
}

void RecordRest() {
  if (LogFile() < 0) return;
  char line[48];
  WriteLine(line, std::snprintf(line, sizeof line, "R %lld\n", MonotonicNanoseconds()));
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// The replacements keep SDL's own signatures; each calls SDL's function, then records.
int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto next = Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  const int result = next != nullptr ? next(window, rects, count) : -1;
  RecordPresent(window);
  return result;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  const int result = next != nullptr ? next(window) : -1;
  RecordPresent(window);
  return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  if (next != nullptr) next(renderer);
  static const auto window = Next<SDL_Window* (*)(SDL_Renderer*)>("SDL_RenderGetWindow");
  RecordPresent(window != nullptr ? window(renderer) : nullptr);
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  static const auto next = Next<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
  RecordRest();
  return next != nullptr ? next(event, timeout) : 0;
}

int SDL_WaitEvent(SDL_Event* event) {
  static const auto next = Next<int (*)(SDL_Event*)>("SDL_WaitEvent");
  RecordRest();
  return next != nullptr ? next(event) : 0;
}

}  // extern "C"
