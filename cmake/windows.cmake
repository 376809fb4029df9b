# The Windows build: what the Linux build finds with pkg-config, Windows has itself, so
# there is nothing to find; the backends are the Win32 ones (platform/*/win32/).
set(TORQ_HTTP_BACKEND torq_http_winhttp)
set(TORQ_HID_BACKEND torq_hid_win32)

# Windows 10 and later: per-monitor DPI awareness and the dialogs' COM interfaces.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
# printf and its kin as C99 says (%zu, %lld), not as the old system C library has them.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 TORQ_PRINTF_FORMAT=gnu_printf)

if(CMAKE_CROSSCOMPILING)
  # The asset compiler and the firmware image generator run on the build machine: take
  # them from a native build of the same sources.
  set(TORQ_HOST_BUILD_DIR "" CACHE PATH "A native build folder of this tree whose build-time tools the cross build runs")
  if(NOT TORQ_HOST_BUILD_DIR)
    message(FATAL_ERROR "Set TORQ_HOST_BUILD_DIR to a native build folder (cmake -S . -B build && cmake --build build "
                        "--target torq_assetc torq-firmware-image)")
  endif()
  get_filename_component(TORQ_HOST_BUILD_DIR "${TORQ_HOST_BUILD_DIR}" ABSOLUTE BASE_DIR "${CMAKE_BINARY_DIR}")
  foreach(tool torq_assetc=assets/torq_assetc torq-firmware-image=torq-firmware-image)
    string(REPLACE "=" ";" parts ${tool})
    list(GET parts 0 name)
    list(GET parts 1 file)
    if(NOT EXISTS "${TORQ_HOST_BUILD_DIR}/${file}")
      message(FATAL_ERROR "${TORQ_HOST_BUILD_DIR}/${file} is missing: build the target ${name} in the native build first")
    endif()
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${TORQ_HOST_BUILD_DIR}/${file}")
  endforeach()
endif()

# CLI11 and nlohmann-json are header-only: the Debian headers serve the cross compiler as
# they are, through a folder that holds just them (the rest of /usr/include is the build
# machine's C library and must stay out of sight).
set(TORQ_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${TORQ_HEADER_ONLY_DIR})
foreach(dir CLI nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing (Debian packages libcli11-dev, nlohmann-json3-dev)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${TORQ_HEADER_ONLY_DIR}/${dir} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${TORQ_HEADER_ONLY_DIR})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${TORQ_HEADER_ONLY_DIR})
set(CLI11_FOUND TRUE)
set(nlohmann_json_FOUND TRUE)
