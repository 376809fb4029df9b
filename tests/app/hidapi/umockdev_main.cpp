// umockdev's preload library has to be in the process from its start. This main puts it
// there: started without it, the test binary runs itself again with it (and, in a sanitizer
// build, with the sanitizer's check of the library order relaxed, as the preload then comes
// before the sanitizer's runtime). gtest's listing of the tests needs no preload.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kPreload = "libumockdev-preload.so.0";

bool Preloaded() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "libumockdev-preload") != nullptr;
}

bool OnlyListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!Preloaded() && !OnlyListing(argc, argv) && std::getenv("TORQ_UMOCKDEV_REEXEC") == nullptr) {
    const char* previous = std::getenv("LD_PRELOAD");
    std::string preload = kPreload;
    if (previous != nullptr && previous[0] != '\0') preload += std::string(":") + previous;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
    // Guards against a loop when the preload cannot be loaded at all.
    setenv("TORQ_UMOCKDEV_REEXEC", "1", 1);
    execv("/proc/self/exe", argv);
    std::perror("cannot run the tests again with umockdev's preload library");
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
