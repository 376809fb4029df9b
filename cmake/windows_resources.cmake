# The Windows programs' resources: the application icon, rendered from the same template as
# the Linux package's icons and packed into one .ico (16, 32 and 48 pixels for the lists and
# the task bar, 256 for Explorer's large views), and each program's version information.
#   torq_windows_resources(<target> <description>)
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(TORQ_RSVG_CONVERT rsvg-convert REQUIRED)

set(TORQ_WINDOWS_ICON_SIZES 16 32 48 256)
set(icon_dir ${CMAKE_BINARY_DIR}/windows-icon)
set(TORQ_WINDOWS_ICON ${icon_dir}/torq-customizer.ico)
set(icon_pngs "")
foreach(size ${TORQ_WINDOWS_ICON_SIZES})
  list(APPEND icon_pngs ${icon_dir}/${size}x${size}/apps/torq-customizer.png)
endforeach()
string(JOIN "," icon_size_list ${TORQ_WINDOWS_ICON_SIZES})
add_custom_command(
  OUTPUT ${TORQ_WINDOWS_ICON} ${icon_pngs}
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_SOURCE_DIR}/assets/atlas/render_app_icon.py
          --rsvg-convert ${TORQ_RSVG_CONVERT} --name torq-customizer --out-dir ${icon_dir} --sizes ${icon_size_list}
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_SOURCE_DIR}/tools/windows-icon/make_windows_icon.py
          --out ${TORQ_WINDOWS_ICON} ${icon_pngs}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/atlas/render_app_icon.py ${CMAKE_SOURCE_DIR}/assets/atlas/templates/app_icon.py
          ${CMAKE_SOURCE_DIR}/assets/atlas/templates/controller.py ${CMAKE_SOURCE_DIR}/assets/atlas/templates/common.py
          ${CMAKE_SOURCE_DIR}/tools/windows-icon/make_windows_icon.py
  COMMENT "Packing the Windows application icon"
  VERBATIM)
# Targets in other folders (the tests) wait for the icon through this one.
add_custom_target(torq_windows_icon DEPENDS ${TORQ_WINDOWS_ICON})
# The 32-pixel rendering, which the resource tests compare the icon's pixels with.
set(TORQ_WINDOWS_ICON_PNG_32 ${icon_dir}/32x32/apps/torq-customizer.png)

function(torq_windows_resources target description)
  set(TORQ_PROGRAM_NAME ${target})
  set(TORQ_PROGRAM_DESCRIPTION "${description}")
  set(rc ${CMAKE_BINARY_DIR}/windows-resources/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/programs/win32/program.rc.in ${rc} @ONLY)
  # windres reads the icon without telling the build: name it, so a new icon rebuilds.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TORQ_WINDOWS_ICON})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} torq_windows_icon)
endfunction()
