# One static library per layer, linking only the layers below it.
#
# torq_layer(<target> <folder> [PUBLIC deps...] [PRIVATE deps...] [EXCLUDE files...])
# builds every .cpp file directly in <folder> into <target>. When TORQ_LINK_CHECK is on,
# the library is also linked once as a shared object with --no-undefined against nothing
# but the libraries it names: a call into a layer it does not link (an upward call, even
# through a hand-written declaration) leaves an undefined symbol and fails the build of
# the programs, which depend on every check.
option(TORQ_LINK_CHECK "Link every layer on its own to prove it needs nothing above it" ON)
if(TORQ_SANITIZE OR TORQ_TSAN OR TORQ_FUZZ OR CMAKE_CROSSCOMPILING)
  set(TORQ_LINK_CHECK OFF)
endif()
if(TORQ_LINK_CHECK)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
add_custom_target(torq_layer_link_checks)

function(torq_link_check target)
  if(NOT TORQ_LINK_CHECK)
    return()
  endif()
  set(check ${target}_link_check)
  add_library(${check} SHARED ${CMAKE_SOURCE_DIR}/cmake/link_check.cpp)
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  target_link_options(${check} PRIVATE -Wl,--no-undefined)
  set_target_properties(${check} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link-checks)
  add_dependencies(torq_layer_link_checks ${check})
endfunction()

function(torq_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 LAYER "" "" "PUBLIC;PRIVATE;EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(excluded ${LAYER_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${LAYER_PUBLIC} PRIVATE ${LAYER_PRIVATE})
    torq_link_check(${target})
  else()
    # A layer of headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${LAYER_PUBLIC})
  endif()
endfunction()
