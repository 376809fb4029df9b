# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread needs):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64.cmake \
#         -DTORQ_HOST_BUILD_DIR=build
# The build-time tools run on the build machine, so they come from a native build
# (TORQ_HOST_BUILD_DIR) made first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TORQ_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TORQ_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORQ_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TORQ_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TORQ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows' own DLLs only: the C++ runtime, libgcc and winpthreads go into each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
