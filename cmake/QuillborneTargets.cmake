# Settings every target of the project shares, and the rule that keeps the layers apart.

option(QB_WERROR "Treat compiler warnings as errors" OFF)

# Warnings for one target; errors too when QB_WERROR is on (CI turns it on).
function(qb_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wmissing-declarations)
  if(QB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# qb_add_layer(<name> SOURCES <files...> DEPENDS <targets...>)
#
# A static library whose public include directory is its own folder, so that its headers are
# included by file name and a target sees only the folders of the layers it links. A layer may
# link only targets that already exist: folders are added lowest first, so a layer can never
# reach one above it, and there can be no cycle between layers.
function(qb_add_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPENDS" ${ARGN})
  foreach(dep IN LISTS L_DEPENDS)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${name} links ${dep}, which is not a layer below it")
    endif()
  endforeach()
  add_library(${name} STATIC ${L_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS})
  qb_target_settings(${name})
endfunction()
