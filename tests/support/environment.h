// Setting and removing environment variables in a test. POSIX has setenv and unsetenv;
// the Windows C library has _putenv_s, where an empty value removes the variable. This is
// the one place the tests tell the two apart.
#pragma once

#include <cstdlib>

namespace torq::testing {

inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

inline void UnsetEnvironment(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

}  // namespace torq::testing
