# One static library per module, each with its own include root.
#
# A module's headers are reachable only through build/include/<target>/<folder>, a link to its source
# folder (src/<folder>), and a target gets the include roots of exactly the targets it links. So a
# header of a module that a target does not link cannot be found: core including a physics header, or any
# engine module including a game or app header, fails to compile. tests/layers/ shows it.
#
#   th_add_module(th_physics engine/physics SOURCES a.cpp b.cpp ...)
function(th_add_module target folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES")
  add_library(${target} STATIC ${ARG_SOURCES})
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
  set_property(GLOBAL APPEND PROPERTY TIMBERHAUL_MODULES ${target})
endfunction()
