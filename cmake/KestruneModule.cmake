# kestrune_module(NAME SOURCES ... DEPS ...)
# Defines the object library kestrune_<NAME> from SOURCES and an interface
# library kestrune_<NAME>_deps carrying its include paths and link
# dependencies. DEPS may name external imported targets and other modules
# (by their short name); a target that links kestrune_<NAME> must also link
# the object libraries of the modules it depends on (see kestrune_link_modules).
function(kestrune_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(kestrune_${name}_deps INTERFACE)
  target_include_directories(kestrune_${name}_deps INTERFACE ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS M_DEPS)
    if(dep IN_LIST KESTRUNE_MODULES)
      target_link_libraries(kestrune_${name}_deps INTERFACE kestrune_${dep}_deps)
    else()
      target_link_libraries(kestrune_${name}_deps INTERFACE ${dep})
    endif()
  endforeach()
  add_library(kestrune_${name} OBJECT ${M_SOURCES})
  target_link_libraries(kestrune_${name} PUBLIC kestrune_${name}_deps)
endfunction()

# kestrune_link_modules(TARGET module...): links the object files of the
# given modules (and their dependencies) into TARGET.
function(kestrune_link_modules target)
  foreach(module IN LISTS ARGN)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:kestrune_${module}>)
    target_link_libraries(${target} PRIVATE kestrune_${module}_deps)
  endforeach()
endfunction()
